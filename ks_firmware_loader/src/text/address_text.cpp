/*
 * Labels an address with its family for log text. Anything that is not IPv6, an unset address
 * included, is labelled IPv4.
 */
#include "ks_firmware_loader/src/text/address_text.h"

namespace ks {

QString describeAddress(const QHostAddress &address) {
    const QString family =
        address.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("IPv6") : QStringLiteral("IPv4");
    return QStringLiteral("%1 (%2)").arg(address.toString(), family);
}

} // namespace ks
