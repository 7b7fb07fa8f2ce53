#pragma once
// The JPEG test: the result written as a JPEG file with the chosen settings and read back,
// shown at its own size with the write and read times and the file's size.

#include <QDialog>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace varnelo {

class TPGImage;
class TPixelGraphic;

class TVNJPEGPreviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TVNJPEGPreviewForm(QWidget* parent = nullptr);

    TPGImage* JPEGPrevPGImage;
    QWidget* Panel1;
    QLabel* WTimeLabel;
    QLabel* RTimeLabel;
    QLabel* FSizeLabel;
    QWidget* Panel2;
    QPushButton* Button1;
};

// The settings to test with; a method left out keeps the engine's.
struct TJPEGTestChoice {
    std::optional<std::uint8_t> CompMethod;
    std::optional<std::uint8_t> DecompMethod;
    std::uint8_t Quality = 0;
};

struct TJPEGTestFigures {
    std::int64_t WriteMilliseconds = 0;
    std::int64_t ReadMilliseconds = 0;
    std::int64_t FileSize = 0;  // bytes
};

enum class TJPEGTestStage { Writing, Reading };

// "Writing test-file!" or "Reading test-file!" in the current Language.
QString JPEGTestStageText(TJPEGTestStage stage);

// Shows a copy of result in the preview's viewer, writes it with the choice's settings
// into the file makeFileName gives (which must exist: it is opened, not created), reads it
// back into the viewer and gives the figures. stage is told before writing and before
// reading. Whatever happens, the file is removed and the engine's JPEG settings are as
// they were before the call; an error passes on after that.
TJPEGTestFigures RunJPEGTest(TVNJPEGPreviewForm& preview, const TPixelGraphic* result, const TJPEGTestChoice& choice,
                             const std::function<void(TJPEGTestStage)>& stage,
                             const std::function<QString()>& makeFileName);

// The title and the three labels of the preview in the current Language: seconds and kilobytes
// (rounded to the thousandth, a tie to the even one) in their shortest decimal form.
struct TJPEGTestCaptions {
    QString Title;
    QString WriteTime;
    QString ReadTime;
    QString FileSize;
};
TJPEGTestCaptions JPEGTestCaptions(const TJPEGTestFigures& figures, const QLocale& locale = QLocale());
void ShowJPEGTestCaptions(TVNJPEGPreviewForm& preview, const TJPEGTestCaptions& captions);

}  // namespace varnelo
