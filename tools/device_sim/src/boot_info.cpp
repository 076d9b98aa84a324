/*
 * Builds the bootloader identity record that a simulated device reports: a four-byte text, version
 * bytes, little-endian fields, a transport kind and transport bytes. For the network transport
 * without explicit bytes, the tail is the device's IPv4 address followed by the last four MAC
 * octets.
 */
#include "tools/device_sim/src/boot_info.h"

#include "tools/device_sim/src/little_endian.h"

namespace sim {

namespace {

constexpr int textSize = 4;
constexpr quint8 lastHeaderVersionWithoutSid = 5;
constexpr int bootTransportShift = 8;
constexpr int macLowOctets = 4;

} // namespace

QByteArray BootInfo::encode(const DeviceIdentity &identity, const QHostAddress &address) {
    const BootloaderIdentity &bl = identity.bootloader;
    // The text is cut or zero-padded to exactly four bytes, so "AB" becomes A, B, 0, 0.
    QByteArray bytes = bl.text.left(textSize).leftJustified(textSize, '\0');
    bytes.append(static_cast<char>(bl.headerVersion));
    bytes.append(static_cast<char>(bl.blMajor));
    bytes.append(static_cast<char>(bl.blMinor));
    bytes.append(static_cast<char>(bl.blPatch));
    appendLe16(bytes, bl.devTypeId);
    // Old headers keep the SID and boot state bytes in place but leave them zero.
    const bool hasSid = bl.headerVersion > lastHeaderVersionWithoutSid;
    appendLe16(bytes, hasSid ? bl.sid : 0);
    // The boot transport goes in the high byte of its 16-bit field: transport 2 gives 0x0200,
    // written little-endian as 00 02.
    appendLe16(bytes, hasSid ? static_cast<quint16>(bl.bootTransport << bootTransportShift) : 0);
    bytes.append(static_cast<char>(bl.transportKind));
    // Explicit transport bytes take precedence. A kind other than network with no bytes adds
    // nothing.
    if (bl.transportBytes) {
        bytes.append(*bl.transportBytes);
    } else if (bl.transportKind == BootloaderIdentity::networkTransport) {
        bytes.append(networkTransportBytes(identity.mac, address));
    }
    return bytes;
}

QByteArray BootInfo::networkTransportBytes(const QString &mac, const QHostAddress &address) {
    QByteArray bytes;
    const quint32 ipv4 = address.toIPv4Address();
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.append(static_cast<char>((ipv4 >> shift) & 0xFF));
    }
    const QStringList octets = mac.split(':');
    // Only the last four octets are taken, each parsed as hex: 00:11:22:33:44:55 gives 22 33 44
    // 55.
    for (const QString &octet : octets.mid(octets.size() - macLowOctets)) {
        bytes.append(static_cast<char>(octet.toUInt(nullptr, 16)));
    }
    return bytes;
}

} // namespace sim
