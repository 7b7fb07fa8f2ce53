#pragma once
// File names between the system, which spells them in bytes, and the interface's text. A
// name need not be valid UTF-8: each byte that is no part of a UTF-8 character stands in the
// text as one of the code points U+DC80 to U+DCFF, which no valid name holds, so that the
// name comes back byte for byte.

#include <QByteArray>
#include <QString>
#include <filesystem>

namespace varnelo {

QString FileNameFromBytes(const QByteArray& bytes);
QByteArray FileNameBytes(const QString& fileName);
// The name as the engine opens it.
std::filesystem::path PathOf(const QString& fileName);

}  // namespace varnelo
