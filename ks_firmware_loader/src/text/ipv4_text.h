#pragma once

#include <QHostAddress>
#include <QString>

namespace ks {

// Four dotted decimal octets; fails with ArgumentError for anything else, also for the short
// and hexadecimal forms that QHostAddress alone would take.
QHostAddress parseIPv4(const QString &text);

} // namespace ks
