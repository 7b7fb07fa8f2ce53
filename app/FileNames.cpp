#include "app/FileNames.h"

#include <QDir>
#include <QFileInfo>

namespace varnelo {

QString GetLongFileName(const QString& name) {
    if (name.isEmpty()) return name;
    QString clean = QDir::cleanPath(QDir::current().absoluteFilePath(name));
    // A name that ends in a separator names no file, and must keep saying so.
    if (name.endsWith('/') && !clean.endsWith('/')) clean += '/';
    return clean;
}

QString FolderOf(const QString& fileName) {
    // cleanPath leaves "/" for the root and drops every other trailing separator.
    return QDir::cleanPath(QFileInfo(GetLongFileName(fileName)).path());
}

}  // namespace varnelo
