#pragma once

#include <QString>
#include <QStringView>

namespace ks {

// The text with its control characters written out ("\n", "\r", "\t", "\x1b", "\x85",
// "\u2028"), so text from outside can neither break a log line nor drive a terminal. Everything
// else, backslashes included, stays as it is.
QString escapeControlCharacters(QStringView text);

} // namespace ks
