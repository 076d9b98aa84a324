#pragma once

#include <QHostAddress>
#include <QString>

namespace ks {

// Four dotted decimal octets, each 0 to 255 and without a leading zero ("0" itself is one).
// Anything else fails with ArgumentError "Invalid internet address <text>": the short,
// hexadecimal and octal forms that QHostAddress alone would read, and "010.0.0.1" above all,
// which it would read as 8.0.0.1.
QHostAddress parseIPv4(const QString &text);

} // namespace ks
