#pragma once

#include <QByteArray>
#include <QString>

namespace ks::latin1 {

// Bytes as text, one character per byte.
QString decode(const QByteArray &bytes);

// Text as bytes, one byte per character; a character above U+00FF has no byte and fails
// with ArgumentError rather than being replaced.
QByteArray encode(const QString &text);

bool isLatin1(const QString &text);

} // namespace ks::latin1
