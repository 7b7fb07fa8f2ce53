#pragma once
// For tests of what reaches the error box: while it lives, every error box is closed as soon
// as it shows, after its title and text are noted; at the first box it runs also.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace varnelo {

class TErrorBoxCloser {
public:
    struct TShown {
        std::string title;
        std::string text;
    };
    explicit TErrorBoxCloser(std::function<void()> also = nullptr) : also_(std::move(also)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box->icon() != QMessageBox::Critical) return;
            Shown.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
            if (also_) std::exchange(also_, nullptr)();
            box->button(QMessageBox::Ok)->click();
        });
        timer_.start(1);
    }
    std::vector<TShown> Shown;

private:
    std::function<void()> also_;
    QTimer timer_;
};

}  // namespace varnelo
