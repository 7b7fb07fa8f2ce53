#include "platform/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <deque>

#include "platform/MessageDialog.h"

namespace varnelo {

namespace {

QString MessageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// While a box is open, the messages of errors raised meanwhile, in their order.
bool showing = false;
std::deque<QString> waiting;

void ShowBox(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    MakeTransientForActiveWindow(box);
    box.exec();
}

}  // namespace

void ShowException(std::exception_ptr error) noexcept {
    try {
        QString message = MessageOf(error);
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
            std::fprintf(stderr, "Varnelo: %s\n", message.toLocal8Bit().constData());
            return;
        }
        // A paint behind the open box that fails again and again waits as one box.
        if (std::find(waiting.begin(), waiting.end(), message) == waiting.end()) waiting.push_back(std::move(message));
        if (showing) return;
        showing = true;
        while (!waiting.empty()) {
            const QString next = std::move(waiting.front());
            waiting.pop_front();
            ShowBox(next);
        }
        showing = false;
    } catch (...) {
        // Not even the box could be made (no memory left): the error output is all there is.
        showing = false;
        std::fputs("Varnelo: an error could not be shown\n", stderr);
    }
}

}  // namespace varnelo
