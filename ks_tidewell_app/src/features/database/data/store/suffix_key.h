#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tidewell {

// Keys that turn "ends with" into a prefix range that an index serves. Keys compare byte by
// byte, so the match is exact and case-sensitive, and no character of the text is special.
namespace SuffixKey {

// The text's UTF-8 bytes in reverse order: a text ends with a suffix exactly when its key
// starts with the suffix's key.
QByteArray of(const QString &text);

// The smallest key above every key that starts with prefix; none when there is none (a prefix
// of 0xFF bytes only, which UTF-8 never makes).
std::optional<QByteArray> upperBound(QByteArray prefix);

} // namespace SuffixKey

} // namespace tidewell
