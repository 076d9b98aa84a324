/*
 * Parses a tab-separated WHO reply. Adjacent tabs do not create empty pieces. Pieces 0 and 1 are
 * ignored, the MAC is lower-cased, and the address comes from the datagram's sender rather than
 * the text.
 */
#include "ks_firmware_loader/src/models/cnap_who.h"

#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/text/latin1.h"

namespace ks {

namespace {
constexpr qsizetype kWhoPieces = 7;
}

CNAPWho CNAPWho::fromDatagram(const Datagram &datagram) {
    if (datagram.data.isEmpty()) {
        throw EmptySocketException();
    }
    const QString text = latin1::decode(datagram.data);
    const QStringList pieces = text.split(u'\t', Qt::SkipEmptyParts);
    if (pieces.size() != kWhoPieces) {
        throw KSDeviceException(QStringLiteral("Received data malformed: ") + text);
    }
    return CNAPWho{datagram.address, pieces[2].toLower(), pieces[3], pieces[4], pieces[5], pieces[6]};
}

} // namespace ks
