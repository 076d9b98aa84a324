/*
 * Parses dotted-decimal IPv4 strictly. An anchored expression accepts exactly four octets, and the
 * four captures are packed into one 32-bit value for QHostAddress.
 */
#include "ks_firmware_loader/src/text/ipv4_text.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QRegularExpression>

namespace ks {

namespace {

// 0, 1-9, 10-99, 100-199, 200-249, 250-255: decimal only, so no leading zero.
const QString kOctet = QStringLiteral("(0|[1-9][0-9]?|1[0-9][0-9]|2[0-4][0-9]|25[0-5])");

} // namespace

QHostAddress parseIPv4(const QString &text) {
    static const QRegularExpression dottedDecimal(
        QRegularExpression::anchoredPattern(QStringLiteral("%1\\.%1\\.%1\\.%1").arg(kOctet)));
    const QRegularExpressionMatch match = dottedDecimal.match(text);
    if (!match.hasMatch()) {
        throw ArgumentError(QStringLiteral("Invalid internet address ") + text);
    }
    quint32 value = 0;
    for (int octet = 1; octet <= 4; ++octet) {
        value = value << 8 | match.capturedView(octet).toUInt();
    }
    return QHostAddress(value);
}

} // namespace ks
