#pragma once

#include <QHostAddress>

namespace tidewell {

// IPv4 addresses as unsigned 32-bit integers, first octet highest.
namespace IntExtension {
// Takes the low 32 bits; higher bits are ignored.
QHostAddress toIPv4(qint64 value);
} // namespace IntExtension

namespace InternetAddressExtension {
// Fails with ArgumentError for an address that is not IPv4.
quint32 toInt(const QHostAddress &address);
} // namespace InternetAddressExtension

} // namespace tidewell
