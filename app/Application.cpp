#include "app/Application.h"

#include <QIcon>
#include <QMessageBox>
#include <cstdio>

// The icons, compiled into the library; named here so that the linker keeps them.
static void InitIconResources() { Q_INIT_RESOURCE(varnelo); }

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

bool showingError = false;

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Varnelo");
    setOrganizationName("Korbent");
    setDesktopFileName("varnelo");
    InitIconResources();
    QIcon icon;
    for (int size : {16, 32, 48, 256}) icon.addFile(QStringLiteral(":/varnelo/varnelo-%1.png").arg(size));
    setWindowIcon(icon);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
}

void ShowException(std::exception_ptr error) {
    const QString message = MessageOf(error);
    // An error raised while the box itself is up (by a paint behind it, say) goes to the log.
    if (showingError) {
        std::fprintf(stderr, "Varnelo: %s\n", message.toLocal8Bit().constData());
        return;
    }
    showingError = true;
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message, QMessageBox::Ok);
    box.exec();
    showingError = false;
}

}  // namespace varnelo
