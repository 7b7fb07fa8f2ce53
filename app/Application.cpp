#include "app/Application.h"

#include <QIcon>
#include <cstdio>

#include "platform/ErrorBox.h"

// The icons, compiled into the library; named here so that the linker keeps them.
static void InitIconResources() { Q_INIT_RESOURCE(varnelo); }

namespace varnelo {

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
        // Only a handler without its guard gets here, after unwinding through Qt's frames.
        std::fprintf(stderr, "Varnelo: an error passed a handler's guard\n");
        ShowException(std::current_exception());
        return false;
    }
}

}  // namespace varnelo
