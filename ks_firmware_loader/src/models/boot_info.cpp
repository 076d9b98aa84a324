/*
 * Parses a READ_BOOT_INFO response laid out as follows: 4 bytes of UTF-8 text, then the header
 * version at byte 4 and the bootloader version at 5 to 7. The device type id is at 8 to 9, the sid
 * at 10 to 11 and the boot state at 12 to 13. The transport kind is at 14, and its describing
 * bytes run from 15 to the end. The sixteen-bit fields are little-endian.
 * BootInfoTransport::create picks the transport subclass by kind, and the network subclass decodes
 * its address and MAC bytes.
 */
#include "ks_firmware_loader/src/models/boot_info.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QStringDecoder>
#include <QtEndian>

namespace ks {

namespace {

constexpr qsizetype kTextSize = 4;
constexpr qsizetype kHeaderVersionAt = 4;
constexpr qsizetype kBlVersionAt = 5;
constexpr qsizetype kDevTypeIdAt = 8;
constexpr qsizetype kSidAt = 10;
constexpr qsizetype kBootStateAt = 12;
constexpr qsizetype kTransportKindAt = 14;
constexpr qsizetype kTransportBytesAt = 15;
constexpr int kLastHeaderVersionWithoutSid = 5;
constexpr quint8 kSerialKind = 2;
constexpr quint8 kNetworkKind = 8;

quint8 byteAt(const QByteArray &data, qsizetype at) { return static_cast<quint8>(data.at(at)); }

quint16 uint16At(const QByteArray &data, qsizetype at) {
    // Little-endian: bytes 0x1b, 0x02 give 0x021b.
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(data.constData() + at));
}

void checkText(const QByteArray &data) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Only whether the first 4 bytes are valid UTF-8 matters; the text is not kept.
    const QString text = decoder.decode(data.first(kTextSize));
    if (decoder.hasError()) {
        throw Exception(QStringLiteral("Boot information text is not UTF-8"));
    }
}

// Bits 8 and 9 of the boot state: the transport the bootloader was entered from.
void checkBootState(quint16 bootState) {
    // Only the two bits are kept, so enteredFrom is 0 to 3, and only 3 fails. For example, 0x0200
    // gives 2, which passes, and 0x0300 gives 3, which throws.
    const int enteredFrom = (bootState >> 8) & 0x3;
    if (enteredFrom > 2) {
        throw Exception(QStringLiteral("Unknown boot transport %1").arg(enteredFrom));
    }
}

} // namespace

QString FWVersion::toString() const { return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch); }

std::shared_ptr<const BootInfoTransport> BootInfoTransport::create(quint8 kind, QByteArray bytes) {
    if (kind == kSerialKind) {
        return std::make_shared<BootInfoSerialTransport>(std::move(bytes));
    }
    if (kind == kNetworkKind) {
        return std::make_shared<BootInfoNetworkTransport>(std::move(bytes));
    }
    throw Exception(QString());
}

BootInfoNetworkTransport::BootInfoNetworkTransport(QByteArray bytes) : BootInfoTransport(std::move(bytes)) {
    // At least 8 bytes are required, so networkAddress's first 4 and macLow4Octets's bytes 4 to 7
    // are always present.
    if (this->bytes().size() < kSize) {
        throw Exception(QStringLiteral("Network transport too short"));
    }
}

QHostAddress BootInfoNetworkTransport::networkAddress() const {
    // Big-endian, so bytes C0 A8 01 0A give 192.168.1.10.
    return QHostAddress(qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(bytes().constData())));
}

QString BootInfoNetworkTransport::macLow4Octets() const { return QString::fromLatin1(bytes().mid(4, 4).toHex(':')); }

BootInfo BootInfo::parse(const QByteArray &data) {
    // At least 15 bytes are required, so every fixed offset up to the kind byte at 14 is readable.
    // The transport bytes may be empty.
    if (data.size() < kTransportBytesAt) {
        throw Exception(QStringLiteral("Boot information too short"));
    }
    checkText(data);
    BootInfoHeader header;
    header.version = byteAt(data, kHeaderVersionAt);
    header.blVersion =
        FWVersion{byteAt(data, kBlVersionAt), byteAt(data, kBlVersionAt + 1), byteAt(data, kBlVersionAt + 2)};
    header.devTypeId = uint16At(data, kDevTypeIdAt);
    // Header versions 5 and below have no sid and no boot state check, so sid stays empty.
    if (header.version > kLastHeaderVersionWithoutSid) {
        header.sid = uint16At(data, kSidAt);
        checkBootState(uint16At(data, kBootStateAt));
    }
    return BootInfo{header, BootInfoTransport::create(byteAt(data, kTransportKindAt), data.mid(kTransportBytesAt))};
}

} // namespace ks
