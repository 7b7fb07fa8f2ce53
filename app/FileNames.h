#pragma once
// File names as the commands take them from the command line and store their folders.

#include <QString>

namespace varnelo {

// The absolute, clean form of a name; a relative name counts from the current folder.
QString GetLongFileName(const QString& name);
// The folder of the absolute form of fileName, without a trailing "/" except for the root.
QString FolderOf(const QString& fileName);

}  // namespace varnelo
