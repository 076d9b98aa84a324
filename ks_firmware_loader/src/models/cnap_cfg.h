#pragma once

#include "ks_firmware_loader/src/cnap/datagram.h"

#include <QString>

#include <optional>

namespace ks {

// A parsed CFG reply: configuration version and hardware device type.
struct CNAPCfg {
    std::optional<QString> hwdevtype;
    std::optional<QString> cfgVer;

    // Fails with EmptySocketException, KSDeviceException "Query not understood by device" for a
    // reply holding MISPARSE, or "Received data malformed: <text>" unless exactly 2 pieces.
    static CNAPCfg fromDatagram(const Datagram &datagram);
    // The version as 4 lower-case hex digits (none stays none); no device type.
    static CNAPCfg fromWebScrub(std::optional<qint64> version);
    // Nothing known.
    static CNAPCfg fromIp() { return {}; }
};

} // namespace ks
