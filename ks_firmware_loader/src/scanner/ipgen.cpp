/*
 * Builds the list of addresses to sweep. The range bounds are parsed strictly and an inverted
 * range is refused. The range is then walked as unsigned 32-bit numbers, with the first and last
 * address of each block of 256 skipped and the list capped.
 */
#include "ks_firmware_loader/src/scanner/ipgen.h"

#include "ks_firmware_loader/src/text/address_text.h"
#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/text/ipv4_text.h"

namespace ks {

namespace {

bool isSweptHost(quint32 address) {
    const quint32 lastOctet = address & 0xFF;
    return lastOctet != 0 && lastOctet != 255;
}

} // namespace

IPGenerator::IPGenerator(const QString &start, const QString &end)
    : ipStart_(parseIPv4(start)), ipEnd_(parseIPv4(end)) {
    if (ipEnd_.toIPv4Address() < ipStart_.toIPv4Address()) {
        throw ArgumentError(
            QStringLiteral("Invalid ip range! %1 > %2").arg(describeAddress(ipStart_), describeAddress(ipEnd_)));
    }
}

QList<QHostAddress> IPGenerator::ipList() const {
    QList<QHostAddress> addresses;
    // Unsigned arithmetic: the address after 255.255.255.255 is 0.0.0.0.
    const quint32 stop = ipEnd_.toIPv4Address() + 1;
    quint32 current = ipStart_.toIPv4Address();
    do {
        if (isSweptHost(current)) {
            addresses.append(QHostAddress(current));
        }
        ++current;
    } while (current != stop && addresses.size() < kMaxAddresses);
    return addresses;
}

} // namespace ks
