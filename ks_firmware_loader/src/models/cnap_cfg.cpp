/*
 * Builds a CNAPCfg either from a device's space-separated CFG reply or from a version number taken
 * from elsewhere.
 */
#include "ks_firmware_loader/src/models/cnap_cfg.h"

#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/text/latin1.h"

namespace ks {

CNAPCfg CNAPCfg::fromDatagram(const Datagram &datagram) {
    if (datagram.data.isEmpty()) {
        throw EmptySocketException();
    }
    const QString text = latin1::decode(datagram.data);
    // The MISPARSE check runs before splitting, so such a reply fails with its own message
    // whatever its piece count.
    if (text.contains(QStringLiteral("MISPARSE"))) {
        throw KSDeviceException(QStringLiteral("Query not understood by device"));
    }
    const QStringList pieces = text.split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() != 2) {
        throw KSDeviceException(QStringLiteral("Received data malformed: ") + text);
    }
    // The first piece is the configuration version and the second the device type. For example,
    // "0102 021b" gives cfgVer "0102" and hwdevtype "021b".
    return CNAPCfg{pieces[1], pieces[0]};
}

CNAPCfg CNAPCfg::fromWebScrub(std::optional<qint64> version) {
    if (!version) {
        return {};
    }
    // Hexadecimal padded to 4 digits: 26 gives "001a". Longer values keep all their digits.
    return CNAPCfg{std::nullopt, QString::number(*version, 16).rightJustified(4, u'0')};
}

} // namespace ks
