#pragma once

#include <QByteArray>

#include <optional>

namespace sim {

// What a simulated device's network bootloader tells about itself in its boot information.
struct BootloaderIdentity {
    static constexpr quint8 serialTransport = 2;
    static constexpr quint8 networkTransport = 8;

    // Exactly four bytes go out: longer text is cut, shorter is padded with zero bytes.
    QByteArray text = "KSBL";
    // Version 5 and below leave SID and boot state out.
    quint8 headerVersion = 6;
    quint8 blMajor = 1;
    quint8 blMinor = 4;
    quint8 blPatch = 2;
    quint16 devTypeId = 0x1a2b;
    quint16 sid = 0x5a17;
    // Bits 8 and 9 of the boot state: 0 serial, 1 network, 2 USB (3 is invalid on purpose).
    quint8 bootTransport = 1;
    quint8 transportKind = networkTransport;
    // None: the device's IPv4 address and the low four octets of its MAC.
    std::optional<QByteArray> transportBytes;
};

} // namespace sim
