#pragma once

#include "ks_firmware_loader/src/models/boot_info.h"
#include "ks_firmware_loader/src/models/cnap_cfg.h"
#include "ks_firmware_loader/src/models/cnap_who.h"

#include <QHostAddress>
#include <QString>

#include <memory>
#include <optional>

namespace ks {

// A device found on the network, either answering CNAP or sitting in its bootloader.
class KSDevice {
public:
    virtual ~KSDevice() = default;

    QHostAddress ip;
    QString mac;
    QString type;
    QString fwVer;
    QString caclVer;
    QString name;
    std::optional<QString> cfgVer;
    std::optional<QString> hwdevtype;
    std::optional<QString> blVer;

    virtual QString toString() const = 0;

protected:
    KSDevice() = default;
    KSDevice(const KSDevice &) = default;
};

using KSDevicePtr = std::shared_ptr<const KSDevice>;

// A device that answered the CNAP queries.
class CNAPDevice : public KSDevice {
public:
    static std::shared_ptr<CNAPDevice> from(const CNAPWho &who, const CNAPCfg &cfg);
    QString toString() const override;
};

// A device found in its bootloader: only its address, the low four MAC octets, its hardware
// type and its bootloader version are known.
class BLDevice : public KSDevice {
public:
    BLDevice(QHostAddress ip, QString macLow4Octets, QString hwdevtype, QString blVer);
    // Needs a network transport.
    static std::shared_ptr<BLDevice> from(const BootInfo &info);
    QString toString() const override;
};

} // namespace ks
