#pragma once

#include <QHostAddress>
#include <QString>

#include <optional>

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

// Address texts typed by the user, such as a school's range.
namespace StringExtension {
// The address of four dotted decimal octets; none for any other text, also for an octet with a
// leading zero, which is never read as octal ("010.0.0.1" is not 8.0.0.1).
std::optional<QHostAddress> tryToIPv4(const QString &text);
} // namespace StringExtension

} // namespace tidewell
