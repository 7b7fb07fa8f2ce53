// The program: the desktop floor, the settings, the two windows, the event loop; at exit the
// settings, the windows with their workers, the desktop floor. The engine has started itself
// before main and shuts down after it, when nothing can use it any more.

#include <QStringList>
#include <cstdio>

#include "app/Application.h"
#include "app/Help.h"
#include "app/Settings.h"
#include "app/SettingsStore.h"
#include "app/VNAboutForm.h"
#include "app/VNMainForm.h"
#include "platform/ErrorBox.h"
#include "platform/FilePath.h"
#include "platform/Language.h"
#include "platform/MessageDialog.h"
#include "platform/Platform.h"

using namespace varnelo;

#if defined(__SANITIZE_ADDRESS__)
// The message-bus library under Qt's desktop services keeps a buffer that it never frees; a
// build with the address checker leaves it out of the leak report, which then shows ours alone.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

int main(int argc, char** argv) {
    int status = 0;
    {
        TApplication application(argc, argv);
        InitializePlatform();
        // After the desktop floor, whose locale default would overwrite the stored Language.
        const std::optional<TDamagedSettings> damaged = LoadSettings();
        if (damaged) MessageDlg(DamagedSettingsText(*damaged), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
        MessageDialogHelp = [](int helpContext) { ShowHelp(Language, helpContext); };
        // The arguments as the system gave them (Qt has taken out its own): a file name need
        // not be valid UTF-8.
        QStringList arguments;
        for (int i = 1; i < argc; ++i) arguments << FileNameFromBytes(QByteArray(argv[i]));
        {
            TVNMainForm mainForm;
            // The window stands all the same, with an empty source.
            Guarded([&] { mainForm.FormCreate(arguments); });
            TVNAboutForm aboutForm;
            mainForm.SetAboutForm(&aboutForm);
            mainForm.ApplyLanguage();
            mainForm.show();
            status = application.exec();
            if (!SaveSettingsAtExit(damaged)) std::fprintf(stderr, "Varnelo: the settings could not be written.\n");
        }
        MessageDialogHelp = nullptr;
        FinalizePlatform();
    }
    return status;
}
