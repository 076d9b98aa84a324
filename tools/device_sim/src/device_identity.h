#pragma once

#include "tools/device_sim/src/bootloader_identity.h"

#include <QString>

#include <optional>

namespace sim {

// What a simulated device tells about itself over CNAP and on its information page.
struct DeviceIdentity {
    // The two leading WHO pieces, which clients ignore.
    QString piece1 = "KS";
    QString piece2 = "1";
    // Upper case on purpose: clients must lower-case it.
    QString mac = "00:1A:2B:0C:00:01";
    QString type = "KS-SIM";
    QString fwVer = "2.14.3";
    QString caclVer = "1.7";
    QString name = "Sim-Device-1";
    // Puts an empty piece (two tabs in a row) before the name, as some firmware does.
    bool whoDoubleTab = false;
    QString cfgVer = "1234";
    QString hwdevtype = "0a1b";
    // The quoted CfgVersion text of /cfg/info.htm; none leaves CfgVersion off the page.
    std::optional<QString> infoCfgVersion = QStringLiteral("4660");
    BootloaderIdentity bootloader;

    // Distinct MAC and name per host number (the last octet of the device's address).
    static DeviceIdentity numbered(int host);
};

} // namespace sim
