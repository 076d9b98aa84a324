/*
 * Converts IPv4 addresses to and from 32-bit integers and parses typed text, turning a parse
 * failure into no value.
 */
#include "ks_tidewell_app/src/utils/ipv4_extensions.h"

#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/text/ipv4_text.h"

namespace tidewell {

// Masking keeps the low 32 bits: 0x10A000001 gives 0x0A000001, which is 10.0.0.1.
QHostAddress IntExtension::toIPv4(qint64 value) { return QHostAddress(static_cast<quint32>(value & 0xFFFFFFFF)); }

quint32 InternetAddressExtension::toInt(const QHostAddress &address) {
    bool isIPv4 = false;
    const quint32 value = address.toIPv4Address(&isIPv4);
    if (!isIPv4) {
        throw ks::ArgumentError(QStringLiteral("Not an IPv4 address: ") + address.toString());
    }
    return value;
}

std::optional<QHostAddress> StringExtension::tryToIPv4(const QString &text) {
    try {
        return ks::parseIPv4(text);
    } catch (const ks::ArgumentError &) {
        return std::nullopt;
    }
}

} // namespace tidewell
