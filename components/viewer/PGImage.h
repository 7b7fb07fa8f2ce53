#pragma once
// The picture viewer: a scroll area that owns one picture and shows it through an inner
// box, fitted, centred, tiled or mirrored, through a display copy where the screen or the
// resampling asks for one, with a selection frame and the mouse to scroll and select.

#include <QAbstractScrollArea>
#include <QColor>
#include <QCursor>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "components/viewer/DragAndDrop.h"
#include "components/viewer/Fitting.h"
#include "components/viewer/Painting.h"
#include "components/viewer/Selection.h"
#include "components/workers/Worker.h"
#include "engine/core/Events.h"
#include "engine/image/PixelGraphic.h"

class QWindow;
#include <QMenu>

namespace varnelo {

class TPGImage;

// Sender is the box or the viewer; x and y are the sender's pixels.
using TMouseEvent = std::function<void(void* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(void* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y)>;
// Paints on the box; the painter's coordinates are box pixels.
using TPaintEvent = std::function<void(void* sender, QPainter& painter)>;
// The handler may replace the cursor.
using TPGSetCursorEvent = std::function<void(void* sender, QCursor& cursor)>;
using TPGINewAutoSizeEvent = std::function<void(void* sender, int width, int height)>;

// The inner box: the rectangle the picture is drawn into. It hands its mouse and paint
// events to the viewer's handler and to the user's, the user's first on mouse-up.
class TPicBox final : public QWidget {
public:
    explicit TPicBox(TPGImage* viewer);

    TMouseEvent UserMouseDown, ViewerMouseDown;
    TMouseMoveEvent UserMouseMove, ViewerMouseMove;
    TMouseEvent UserMouseUp, ViewerMouseUp;
    TPaintEvent UserPaint, ViewerPaint;

    TNotifyEvent OnClick, OnDblClick;
    // The box as a source and target of drag and drop.
    TDragAndDrop Drag;

    QColor Color;
    bool ParentColor = true;
    QString Hint;
    bool ShowHint = false;
    bool ParentShowHint = true;
    QPointer<QMenu> PopupMenu;
    std::int64_t Tag = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    TPGImage* viewer_;
    bool pressed_ = false;
};

class TPGImage : public QAbstractScrollArea {
public:
    explicit TPGImage(QWidget* parent = nullptr);
    ~TPGImage() override;

    // The picture. SetPixelGraphic takes it over, AssignPixelGraphic copies it (nullptr
    // empties the viewer); GetPixelGraphic lends it for short reads, WaitForPixelGraphic
    // stops the worker first, for reading at length or changing it in place. The lent
    // picture stays the viewer's.
    void LoadFromFile(const QString& fileName);
    virtual void SaveToFile(const QString& fileName);
    void AssignPixelGraphic(const TPixelGraphic* picture);
    void SetPixelGraphic(std::unique_ptr<TPixelGraphic> picture);
    TPixelGraphic* WaitForPixelGraphic();
    TPixelGraphic* GetPixelGraphic() const { return picture_.get(); }

    // The picture changed: new size, auto size, layout, events.
    void PixelGraphicChanged();
    // How often PixelGraphicChanged ran: at every new picture and every change the picture
    // announces. A copy of the picture taken at one count equals it while the count stands, as
    // the viewer's own display copy does.
    std::uint64_t PictureChanges() const { return pictureChanges_; }
    // Places the box; with force also when only the position or the scroll positions differ.
    void ArrangePicBox(bool force);
    // The screen changed its depth: the display copy is decided again.
    void DisplayChanged();
    // Redraws the viewer, its box and the transparent controls on it.
    void Invalidate();

    TPicBox* GetPicBox() const { return box_; }
    int GetFrameWidth() const { return frameWidth(); }
    int GetFrameHeight() const { return frameWidth(); }
    // The zoom in force after the last layout: 1.0 at the natural size, -1.0 where the
    // aspect ratio is not kept. At a device pixel ratio above 1, zoom 1.0 shows one picture
    // pixel on one logical pixel, as many device pixels square as the ratio says.
    long double ActualZoomFactor() const { return actualZoom_; }
    // Whether the display copy is shown instead of the picture (a build may be running).
    bool UpdatePaintPixelGraphic();
    const TPixelGraphic* PaintPixelGraphic() const { return paintCopy_.get(); }

    // Properties.
    TActionMode GetActionMode() const { return actionMode_; }
    void SetActionMode(TActionMode mode);
    bool GetAllow24BitStretch() const { return allow24BitStretch_; }
    void SetAllow24BitStretch(bool on);
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    int GetAutoSizeMaxHeight() const { return autoSizeMaxHeight_; }
    void SetAutoSizeMaxHeight(int value);
    int GetAutoSizeMinHeight() const { return autoSizeMinHeight_; }
    void SetAutoSizeMinHeight(int value);
    int GetAutoSizeMaxWidth() const { return autoSizeMaxWidth_; }
    void SetAutoSizeMaxWidth(int value);
    int GetAutoSizeMinWidth() const { return autoSizeMinWidth_; }
    void SetAutoSizeMinWidth(int value);
    TRGB GetBackGroundColor() const { return backGroundColor_; }
    void SetBackGroundColor(TRGB color) { backGroundColor_ = color; }
    bool GetCenter() const { return center_; }
    void SetCenter(bool on);
    // The colour around the box.
    QColor GetColor() const { return color_; }
    void SetColor(const QColor& color);
    bool GetDither() const { return dither_; }
    void SetDither(bool on);
    std::uint8_t GetDitherErrorLimit() const { return ditherErrorLimit_; }
    void SetDitherErrorLimit(std::uint8_t limit);
    bool GetDitherErrorLimitAuto() const { return ditherErrorLimitAuto_; }
    void SetDitherErrorLimitAuto(bool on);
    bool GetDitherErrorLimitSoft() const { return ditherErrorLimitSoft_; }
    void SetDitherErrorLimitSoft(bool on);
    QString GetFileName() const { return fileName_; }
    // Loads the file.
    void SetFileName(const QString& fileName) { LoadFromFile(fileName); }
    bool GetFlipHorizontal() const { return flipHorizontal_; }
    void SetFlipHorizontal(bool on);
    bool GetFlipVertical() const { return flipVertical_; }
    void SetFlipVertical(bool on);
    bool GetKeepOldPaintPixelGraphic() const { return keepOldPaintCopy_; }
    void SetKeepOldPaintPixelGraphic(bool on) { keepOldPaintCopy_ = on; }
    TPaletteIdent GetPalette8BitSys24BitGraphic() const { return palette8For24_; }
    void SetPalette8BitSys24BitGraphic(TPaletteIdent ident);
    TPaletteIdent GetPalette8BitSys8BitGraphic() const { return palette8For8_; }
    void SetPalette8BitSys8BitGraphic(TPaletteIdent ident);
    QColor GetPicBoxFrameColor() const { return picBoxFrameColor_; }
    void SetPicBoxFrameColor(const QColor& color) { picBoxFrameColor_ = color; }
    bool GetProgress5Clocks() const { return progress5Clocks_; }
    void SetProgress5Clocks(bool on) { progress5Clocks_ = on; }
    QColor GetProgressClockBkColor() const { return clockColors_.face; }
    void SetProgressClockBkColor(const QColor& color) { clockColors_.face = color; }
    QColor GetProgressClockLineColor() const { return clockColors_.line; }
    void SetProgressClockLineColor(const QColor& color) { clockColors_.line = color; }
    bool GetProgressClockVisible() const { return progressClockVisible_; }
    void SetProgressClockVisible(bool on) { progressClockVisible_ = on; }
    TPGWarningAction GetReadWarningAction() const { return readWarningAction_; }
    void SetReadWarningAction(TPGWarningAction action) { readWarningAction_ = action; }
    bool GetRearrangeAlways() const { return rearrangeAlways_; }
    void SetRearrangeAlways(bool on) { rearrangeAlways_ = on; }
    bool GetReduceOnLoad() const { return reduceOnLoad_; }
    void SetReduceOnLoad(bool on) { reduceOnLoad_ = on; }
    bool GetRGBWeighting() const { return rgbWeighting_; }
    void SetRGBWeighting(bool on);
    TPGWarningAction GetSaveColorResWarningAction() const { return saveColorResWarningAction_; }
    void SetSaveColorResWarningAction(TPGWarningAction action) { saveColorResWarningAction_ = action; }
    bool GetShowHourGlass() const { return showHourGlass_; }
    void SetShowHourGlass(bool on) { showHourGlass_ = on; }
    TStretch GetStretch() const { return stretch_; }
    void SetStretch(TStretch stretch);
    TStretchMode GetStretchMode() const { return stretchMode_; }
    void SetStretchMode(TStretchMode mode);
    TTiling GetTiling() const { return tiling_; }
    void SetTiling(TTiling tiling);
    bool GetUseThread() const { return useThread_; }
    void SetUseThread(bool on);
    long double GetZoomFactor() const { return zoomFactor_; }
    void SetZoomFactor(long double zoom);

    // The selection, in picture pixels; any values are stored and drawn.
    bool GetSelection() const { return selection_; }
    void SetSelection(bool on);
    int GetSelectionLeft() const { return selectionBounds_.left; }
    void SetSelectionLeft(int value);
    int GetSelectionTop() const { return selectionBounds_.top; }
    void SetSelectionTop(int value);
    int GetSelectionWidth() const { return selectionBounds_.width; }
    void SetSelectionWidth(int value);
    int GetSelectionHeight() const { return selectionBounds_.height; }
    void SetSelectionHeight(int value);
    void SetSelectionBounds(int left, int top, int width, int height);
    // Left, top, right, bottom; right and bottom exclusive.
    TRect64 GetSelectionRect() const;
    void SetSelectionRect(const TRect64& rect);
    QColor GetSelectionColor1() const { return selectionColor1_; }
    void SetSelectionColor1(const QColor& color);
    QColor GetSelectionColor2() const { return selectionColor2_; }
    void SetSelectionColor2(const QColor& color);
    TDragAction GetDragAction() const { return dragAction_; }

    // The box's own properties.
    QColor GetPicBoxColor() const { return box_->Color; }
    void SetPicBoxColor(const QColor& color);
    QCursor GetPicBoxCursor() const { return picBoxCursor_; }
    void SetPicBoxCursor(const QCursor& cursor);
    QCursor GetPicBoxDragCursor() const { return box_->Drag.DragCursor; }
    void SetPicBoxDragCursor(const QCursor& cursor) { box_->Drag.DragCursor = cursor; }
    TDragMode GetPicBoxDragMode() const { return box_->Drag.DragMode; }
    void SetPicBoxDragMode(TDragMode mode) { box_->Drag.DragMode = mode; }
    QString GetPicBoxHint() const { return box_->Hint; }
    void SetPicBoxHint(const QString& hint);
    bool GetPicBoxParentColor() const { return box_->ParentColor; }
    void SetPicBoxParentColor(bool on);
    bool GetPicBoxParentShowHint() const { return box_->ParentShowHint; }
    void SetPicBoxParentShowHint(bool on);
    bool GetPicBoxShowHint() const { return box_->ShowHint; }
    void SetPicBoxShowHint(bool on);
    QMenu* GetPicBoxPopupMenu() const { return box_->PopupMenu; }
    void SetPicBoxPopupMenu(QMenu* menu) { box_->PopupMenu = menu; }
    std::int64_t GetPicBoxTag() const { return box_->Tag; }
    void SetPicBoxTag(std::int64_t tag) { box_->Tag = tag; }
    // The viewer's own hint switch, which the box follows with PicBoxParentShowHint. Setting
    // it turns ParentShowHint off; with ParentShowHint on, hints show as the parent shows them.
    bool GetShowHint() const;
    void SetShowHint(bool on);
    bool GetParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool on);
    // Scroll bars where the box does not fit; off, nothing scrolls.
    bool GetAutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool on);
    // The menu of a right click on the viewer, and on the box when it has none of its own.
    QMenu* GetPopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }
    // The colour the box's empty frame is filled with.
    QColor EffectivePicBoxColor() const;

    // Events of the box.
    void SetPicBoxOnMouseDown(TMouseEvent handler) { box_->UserMouseDown = std::move(handler); }
    void SetPicBoxOnMouseMove(TMouseMoveEvent handler) { box_->UserMouseMove = std::move(handler); }
    void SetPicBoxOnMouseUp(TMouseEvent handler) { box_->UserMouseUp = std::move(handler); }
    void SetPicBoxOnPaint(TPaintEvent handler) { box_->UserPaint = std::move(handler); }
    void SetPicBoxOnClick(TNotifyEvent handler) { box_->OnClick = std::move(handler); }
    void SetPicBoxOnDblClick(TNotifyEvent handler) { box_->OnDblClick = std::move(handler); }
    void SetPicBoxOnStartDrag(TStartDragEvent handler) { box_->Drag.OnStartDrag = std::move(handler); }
    void SetPicBoxOnEndDrag(TEndDragEvent handler) { box_->Drag.OnEndDrag = std::move(handler); }
    void SetPicBoxOnDragOver(TDragOverEvent handler) { box_->Drag.SetOnDragOver(*box_, std::move(handler)); }
    void SetPicBoxOnDragDrop(TDragDropEvent handler) { box_->Drag.OnDragDrop = std::move(handler); }
    // The viewer's own drag and drop, around the box.
    QCursor GetDragCursor() const { return drag_.DragCursor; }
    void SetDragCursor(const QCursor& cursor) { drag_.DragCursor = cursor; }
    TDragMode GetDragMode() const { return drag_.DragMode; }
    void SetDragMode(TDragMode mode) { drag_.DragMode = mode; }
    void SetOnStartDrag(TStartDragEvent handler) { drag_.OnStartDrag = std::move(handler); }
    void SetOnEndDrag(TEndDragEvent handler) { drag_.OnEndDrag = std::move(handler); }
    void SetOnDragOver(TDragOverEvent handler) { drag_.SetOnDragOver(*viewport(), std::move(handler)); }
    void SetOnDragDrop(TDragDropEvent handler) { drag_.OnDragDrop = std::move(handler); }
    TPGSetCursorEvent PicBoxOnSetCursor;

    // Events of the viewer. Sender is the viewer, for the progress events the picture.
    TPGINewAutoSizeEvent OnNewAutoSize;
    TNotifyEvent OnPixelGraphicChange;
    TNotifyEvent OnPixelGraphicProgressStart;
    TPGProgressEvent OnPixelGraphicProgress;
    TNotifyEvent OnPixelGraphicProgressEnd;
    TNotifyEvent OnSelectionChange;
    TNotifyEvent OnSelectionMade;
    TPGSetCursorEvent OnSetCursor;
    TNotifyEvent OnZoomFactorChange;
    // The mouse on the viewer around the box, in client pixels.
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnClick, OnDblClick;

    // The viewer's own handlers of the box's mouse and paint events.
    void PicBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void PicBoxMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void PicBoxMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void PicBoxPaint(QPainter& painter);

    // One step of the marching frame and of the auto-scroll, as their timers run them.
    void SelectionTimerTick();
    void ScrollTimerTick();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The paint pass over the region of the viewport.
    virtual void Paint(QPainter& painter, const QRegion& region);

private:
    friend class TPicBox;
    void StopWorker();
    void MarkPaintCopyStale();
    void DiscardPaintPixelGraphic();
    void ReplacePicture(std::unique_ptr<TPixelGraphic> picture);
    void HookPixelGraphicEvents(TPixelGraphic& picture);
    void PaintPixelGraphicReady(std::unique_ptr<TPixelGraphic> copy);
    void PaintProgress(int phase, int percent);
    void DrawProgressClock(QPainter& painter, const TEdgeRect& box) const;
    void StartBuild();
    void ChangeDisplaySetting();
    void ChangeDitherSetting();
    void ChangeAutoSizeLimit(int& field, int value);
    TFitInput FitInputNow() const;
    TEdgeRect BoxRect() const;
    TBoxScale Scale() const;
    int ScrollBarExtent() const;
    bool CanScroll() const;
    QCursor CursorAt(QPoint boxPoint) const;
    void UpdateBoxCursor();
    QRegion SelectionStrips() const;
    void SpanSelectionTo(int x, int y);
    void EndDrag();
    void ApplyBoxHint();

    TPicBox* box_;
    TDragAndDrop drag_;
    QPointer<QWindow> screenWindow_;  // whose change of screen stands for a change of display
    std::shared_ptr<TPixelGraphic> picture_;  // shared only with a worker that outlived its bound
    std::uint64_t pictureChanges_ = 0;
    std::unique_ptr<TPixelGraphic> paintCopy_;
    std::uint64_t buildCounter_ = 0;
    std::uint64_t liveBuild_ = 0;   // the build whose copy is awaited; 0: none
    bool paintCopyStale_ = true;
    bool buildFailed_ = false;      // the copy could not be made: empty frame, no clock
    int paintWidth_ = 0, paintHeight_ = 0;
    int pictureWidth_ = 0, pictureHeight_ = 0;
    bool inArrange_ = false;
    int progressPhase_ = 1, progressPercent_ = 0;
    bool progressReported_ = false;  // the live build has reported progress
    long double actualZoom_ = 1.0L;
    TFit fit_;
    std::vector<std::uint32_t> paintBuffer_;  // the pixels of the area being painted

    TActionMode actionMode_ = TActionMode::amMoveImage;
    bool allow24BitStretch_ = false;
    bool autoSize_ = false;
    int autoSizeMaxHeight_ = 2147483647, autoSizeMinHeight_ = 0;
    int autoSizeMaxWidth_ = 2147483647, autoSizeMinWidth_ = 0;
    TRGB backGroundColor_ = 0;
    bool center_ = false;
    QColor color_;
    bool dither_ = true;
    std::uint8_t ditherErrorLimit_ = 32;
    bool ditherErrorLimitAuto_ = true, ditherErrorLimitSoft_ = true;
    QString fileName_;
    bool flipHorizontal_ = false, flipVertical_ = false;
    bool keepOldPaintCopy_ = false;
    TPaletteIdent palette8For24_ = TPaletteIdent::pOptimized252Sys16;
    TPaletteIdent palette8For8_ = TPaletteIdent::pOptimized252Sys16;
    QColor picBoxFrameColor_;
    bool progress5Clocks_ = true;
    TClockColors clockColors_;
    bool progressClockVisible_ = true;
    TPGWarningAction readWarningAction_ = TPGWarningAction::pgwaOKCancelBox;
    bool rearrangeAlways_ = false;
    bool reduceOnLoad_ = false;
    bool rgbWeighting_ = true;
    TPGWarningAction saveColorResWarningAction_ = TPGWarningAction::pgwaOKCancelBox;
    bool showHourGlass_ = true;
    TStretch stretch_ = TStretch::sNeverKAR;
    TStretchMode stretchMode_ = TStretchMode::smFast;
    TTiling tiling_ = TTiling::tNone;
    bool useThread_ = true;
    long double zoomFactor_ = 1.0L;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    bool autoScroll_ = true;
    QPointer<QMenu> popupMenu_;
    QCursor picBoxCursor_;

    bool selection_ = false;
    struct {
        int left = 0, top = 0, width = 1, height = 1;
    } selectionBounds_;
    QColor selectionColor1_{Qt::white}, selectionColor2_{Qt::red};
    int selectionPhase_ = 0;
    TPoint64 selectionAnchor_;
    TDragAction dragAction_ = TDragAction::daNone;
    QPoint dragStart_;
    QPoint lastPointer_;  // client pixels, from the last mouse move over the box
    TPoint64 dragOffset_;
    std::unique_ptr<QTimer> selectionTimer_;
    std::unique_ptr<QTimer> scrollTimer_;
    TWorkerCrew workers_{this};
};

}  // namespace varnelo
