/*
 * Builds device records from parsed replies and prints them. CNAPDevice combines a WHO and a CFG
 * reply and leaves blVer empty. BLDevice takes boot information, which must describe a network
 * transport. Optional fields print as "null".
 */
#include "ks_firmware_loader/src/models/ks_device.h"

#include "ks_firmware_loader/src/text/address_text.h"
#include "ks_firmware_loader/src/async/exceptions.h"

namespace ks {

namespace {
QString orNull(const std::optional<QString> &text) { return text.value_or(QStringLiteral("null")); }
} // namespace

std::shared_ptr<CNAPDevice> CNAPDevice::from(const CNAPWho &who, const CNAPCfg &cfg) {
    auto device = std::make_shared<CNAPDevice>();
    device->ip = who.ip;
    device->mac = who.mac;
    device->type = who.type;
    device->fwVer = who.fwVer;
    device->caclVer = who.caclVer;
    device->name = who.name;
    // These stay empty when the CFG reply came from fromIp, and hwdevtype also stays empty for
    // fromWebScrub.
    device->cfgVer = cfg.cfgVer;
    device->hwdevtype = cfg.hwdevtype;
    return device;
}

QString CNAPDevice::toString() const {
    return QStringLiteral("[%1, %2, %3, %4, %5, %6, %7]")
        .arg(describeAddress(ip), mac, orNull(cfgVer), orNull(hwdevtype), fwVer, type, name);
}

BLDevice::BLDevice(QHostAddress ip, QString macLow4Octets, QString hwdevtype, QString blVer) {
    this->ip = std::move(ip);
    mac = std::move(macLow4Octets);
    this->hwdevtype = std::move(hwdevtype);
    this->blVer = std::move(blVer);
}

std::shared_ptr<BLDevice> BLDevice::from(const BootInfo &info) {
    // A serial or any non-network transport has no address, so it fails here.
    const auto *network = dynamic_cast<const BootInfoNetworkTransport *>(info.transport.get());
    if (!network) {
        throw Exception(QStringLiteral("Bootloader is not on the network"));
    }
    return std::make_shared<BLDevice>(network->networkAddress(), network->macLow4Octets(),
                                      QString::number(info.header.devTypeId, 16).rightJustified(4, u'0'),
                                      info.header.blVersion.toString());
}

QString BLDevice::toString() const {
    return QStringLiteral("[%1, %2, %3, %4]").arg(describeAddress(ip), mac, orNull(blVer), orNull(hwdevtype));
}

} // namespace ks
