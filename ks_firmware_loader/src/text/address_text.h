#pragma once

#include <QHostAddress>
#include <QString>

namespace ks {

// The descriptive text of an address for log lines and device texts: the dotted address and
// its family, such as "10.0.0.7 (IPv4)".
QString describeAddress(const QHostAddress &address);

} // namespace ks
