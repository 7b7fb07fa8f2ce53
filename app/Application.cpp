#include "app/Application.h"

#include <QIcon>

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

}  // namespace varnelo
