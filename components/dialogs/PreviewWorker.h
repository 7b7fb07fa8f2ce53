#pragma once
// The file dialogs' preview worker: loads the selected file into a picture of its own,
// shrinks it to the preview box and reduces it to the screen's colours, reporting progress
// and delivering the picture by events posted to the dialog.

#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

#include "engine/color/PaletteIdent.h"
#include "engine/image/PixelGraphic.h"
#include "platform/HandOver.h"

class QObject;

namespace varnelo {

// Progress of a preview: Phase 1 loading, 2 shrinking (or reducing when no shrinking was
// needed), 3 reducing after shrinking; SubPhase is always 0; Percent 0..100.
class TPGPreviewProgressEvent : public QEvent {
public:
    static QEvent::Type EventType();
    TPGPreviewProgressEvent(std::uint64_t build, int phase, int subPhase, int percent)
        : QEvent(EventType()), Build(build), Phase(phase), SubPhase(subPhase), Percent(percent) {}
    const std::uint64_t Build;
    const int Phase, SubPhase, Percent;
};

// A finished preview. The event owns the picture until a receiver takes it, so a picture
// whose event is never handled is freed with the event.
class TPGPreviewReadyEvent : public QEvent {
public:
    static QEvent::Type EventType();
    TPGPreviewReadyEvent(std::uint64_t build, std::unique_ptr<TPixelGraphic> picture)
        : QEvent(EventType()), Build(build), Picture(std::move(picture)) {}
    const std::uint64_t Build;
    std::unique_ptr<TPixelGraphic> Picture;
};

// The preview event of type T that event is, or nullptr. The receiver reads an event only
// through this: it takes over what the worker wrote before it posted.
template <class T>
T* PreviewEventOf(QEvent* event) {
    TakeOver(event);  // first: even the type was written on the worker's thread
    return event->type() == T::EventType() ? static_cast<T*>(event) : nullptr;
}

// Where workers post. The dialog closes it before it goes, so that a worker still ending
// then posts nowhere.
class TPreviewInbox {
public:
    explicit TPreviewInbox(QObject* receiver) : receiver_(receiver) {}
    // Posts the event to the receiver (handing over everything written before), or deletes
    // it once the inbox is closed.
    void Post(QEvent* event);
    void Close();

private:
    std::mutex mutex_;
    QObject* receiver_;
};

// What the dialog hands a worker; the worker reads nothing else of the dialog.
struct TPreviewRequest {
    std::filesystem::path FileName;
    std::uint64_t Build = 0;  // carried by every event, so that the dialog can drop a stale one
    int BoxWidth = 0;         // the inside of the preview box, in pixels
    int BoxHeight = 0;
    int ScreenBits = 24;      // the screen's bits per pixel, read on the dialog's thread
    TStretchMode StretchMode = TStretchMode::smPrecise;
    TPaletteIdent Palette8BitSys24BitGraphic = TPaletteIdent::pOptimized252Sys16;
    TPaletteIdent Palette8BitSys8BitGraphic = TPaletteIdent::pOptimized252Sys16;
};

// The size a picture of width × height is shrunk to for a box, keeping its proportions;
// the picture's own size when it fits. Never below 1 × 1.
struct TPreviewSize {
    int Width, Height;
    bool operator==(const TPreviewSize&) const = default;
};
TPreviewSize PreviewSizeInBox(int width, int height, int boxWidth, int boxHeight);

class TCreateOpenSaveDialogPaintPGThread : public QThread {
    // No Q_OBJECT: the worker declares no signals, and Qt would read a meta object generated
    // for it as the thread ends, after its last hand-over to the joiner.
public:
    // A worker with noWork ends at once and posts nothing.
    TCreateOpenSaveDialogPaintPGThread(bool noWork, std::shared_ptr<TPreviewInbox> inbox, TPreviewRequest request);

    // The progress handler of the pictures the worker works on: posts a progress event when
    // the percent changed and either a new 100 ms interval of the clock began or the percent
    // entered a new block of 16; abort := the stop request.
    void Progress(int step, int max, bool& abort);
    // Waits for the end within the bound; true when the worker has ended, and then all it
    // wrote is the caller's to read or free.
    bool Join(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

protected:
    void run() override;

private:
    // The picture in the screen's colours (4-bit system colours below 8 bits, 8 bits with
    // the palette the request names at 8 bits), or nullptr above 8 bits.
    std::unique_ptr<TPixelGraphic> Reduced(const TPixelGraphic& picture);
    // target, sized and given its palette, receives source resampled, as the next phase.
    std::unique_ptr<TPixelGraphic> StretchedInto(std::unique_ptr<TPixelGraphic> target, const TPixelGraphic& source);

    const bool noWork_;
    const std::shared_ptr<TPreviewInbox> inbox_;
    const TPreviewRequest request_;
    int phase_ = 1;
    int subPhase_ = 0;
    int lastPercent_ = 0;
    int lastPercentStep_ = 0;
    std::int64_t lastTick_ = 0;
};

}  // namespace varnelo
