#pragma once

#include <QByteArray>

#include <optional>

namespace sim {

// The link framing of bootloader datagrams: SOH, bytes with SOH, EOT and DLE escaped by DLE, EOT.
class BootloaderFraming {
public:
    static constexpr char soh = 0x01;
    static constexpr char eot = 0x04;
    static constexpr char dle = 0x10;

    static QByteArray frame(const QByteArray &payload);
    // None when the datagram does not start with SOH and end with EOT.
    static std::optional<QByteArray> unframe(const QByteArray &datagram);
};

} // namespace sim
