#include <gtest/gtest.h>

#include <QApplication>

#include "platform/Platform.h"
#include "tests/TempFolder.h"

// Before every other object of the program and removed after them: the tests keep to a home of
// their own, and a test file's own objects may still point a folder elsewhere (the settings
// tests their configuration).
static const varnelo::TTestHome home __attribute__((init_priority(101)));

// Every platform test runs inside an application on a started floor, as the program does; the
// engine has started itself before main.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Tests need no display, also when they are only listed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName("Varnelo");
    varnelo::InitializePlatform();
    const int result = RUN_ALL_TESTS();
    varnelo::FinalizePlatform();
    return result;
}
