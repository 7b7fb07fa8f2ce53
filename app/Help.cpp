/*
 * Searches a fixed list of folders for the language's help file and hands the first hit to the
 * desktop as a local file URL. When no file is found or the desktop refuses it, an error message
 * appears in the same language.
 */
#include "app/Help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "app/Settings.h"
#include "platform/Language.h"
#include "platform/MessageDialog.h"

namespace varnelo {

QStringList HelpFolders() {
    const QString exeDir = QCoreApplication::applicationDirPath();
    return {exeDir, QDir::cleanPath(exeDir + "/../share/varnelo/help")};
}

std::optional<QString> FindHelpFile(const QString& fileName, const QStringList& folders) {
    for (const QString& folder : folders) {
        const QFileInfo file(QDir(folder), fileName);
        // A folder of that name does not count, so the search goes on to the next place.
        if (file.isFile()) return file.absoluteFilePath();
    }
    return std::nullopt;
}

void ShowHelp(int language, int /*helpContext*/) {
    // Any folder part is dropped, so that HelpFolders alone decides where the file comes from.
    const QString fileName = QFileInfo(language == LangGerman ? HelpFileGerman : HelpFileEnglish).fileName();
    const auto file = FindHelpFile(fileName, HelpFolders());
    if (!file) {
        // Both values go in with one arg call, so that a "%2" inside the first is not taken for a
        // placeholder.
        MessageDlg(UiText({.de = "Die Hilfedatei \"%1\" wurde nicht gefunden.\r\rGesucht in:\r%2",
                           .en = "The help file \"%1\" was not found.\r\rLooked for in:\r%2"},
                          language)
                       .arg(fileName, HelpFolders().join('\r')),
                   TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(*file)))
        MessageDlg(UiText({.de = "Die Hilfedatei \"%1\" kann nicht angezeigt werden: kein Browser gefunden.",
                           .en = "The help file \"%1\" cannot be shown: no browser found."},
                          language)
                       .arg(*file),
                   TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

}  // namespace varnelo
