#pragma once
// The help: one HTML file per language, shown by the desktop's browser.

#include <QString>
#include <QStringList>
#include <optional>

namespace varnelo {

// The help context of the contents.
inline constexpr int HelpContents = 1000;

// Where the help files are looked for, in order: beside the executable, then the
// installed data folder (share/varnelo/help beside the executable's bin folder).
QStringList HelpFolders();
// The first folder's file of that name that exists.
std::optional<QString> FindHelpFile(const QString& fileName, const QStringList& folders);

// Opens the help file of the language (7 German, else English); every context opens its
// contents. A missing file or a desktop without a browser gives a message.
void ShowHelp(int language, int helpContext);

}  // namespace varnelo
