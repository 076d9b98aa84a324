#pragma once

#include <QByteArray>
#include <QString>

namespace ks {

// The piece in which a chosen file, or an entry inside it, is read, so no claimed size is ever
// allocated up front.
inline constexpr qint64 kFileReadChunkBytes = 64 * 1024;

// What a file the user chose is called in failures ("Cua file") and how much of it may be read.
struct RegularFileLimits {
    QString kind;
    qint64 maxBytes = 0;
};

// Reads a whole file the user chose, in one go. Only a regular file is read: a FIFO, a device or
// a socket is refused before anything is read from it ("<kind> is not a regular file"), since
// its size says nothing about what it would give. A file that holds, or grows to, more than
// maxBytes is refused ("<kind> is too large: ..."), and never more than maxBytes + 1 bytes are
// read. A file that cannot be opened fails with "Cannot read <path>: <reason>". Every failure is
// an Exception.
QByteArray readRegularFile(const QString &path, const RegularFileLimits &limits);

} // namespace ks
