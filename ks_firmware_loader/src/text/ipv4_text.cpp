#include "ks_firmware_loader/src/text/ipv4_text.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QRegularExpression>

namespace ks {

QHostAddress parseIPv4(const QString &text) {
    static const QRegularExpression dottedQuad(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){3}$"));
    const QHostAddress address(text);
    if (!dottedQuad.match(text).hasMatch() || address.protocol() != QAbstractSocket::IPv4Protocol) {
        throw ArgumentError(QStringLiteral("Invalid internet address ") + text);
    }
    return address;
}

} // namespace ks
