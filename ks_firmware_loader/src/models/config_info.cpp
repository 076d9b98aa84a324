/*
 * Reads a configuration header's revision byte (8), development flag (bit 0x80 of byte 9) and
 * little-endian hardware id (bytes 10 and 11). qHash combines the same three fields that equality
 * compares.
 */
#include "ks_firmware_loader/src/models/config_info.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QHash>

namespace ks {

namespace {

constexpr qsizetype kHeaderLength = 12;
constexpr qsizetype kRevisionByte = 8;
constexpr qsizetype kFlagsByte = 9;
constexpr qsizetype kHwIdLowByte = 10;
constexpr qsizetype kHwIdHighByte = 11;
constexpr quint8 kDevFlag = 0x80;
// Distinct constants for the flag, so that it changes the hash.
constexpr size_t kDevHash = 0x5bd1e995;
constexpr size_t kReleaseHash = 0x27d4eb2f;

quint8 byteAt(const QByteArray &bytes, qsizetype index) { return static_cast<quint8>(bytes[index]); }

} // namespace

ConfigInfo::ConfigInfo(const QByteArray &bytes) {
    if (bytes.size() < kHeaderLength) {
        throw RangeError(
            QStringLiteral("A configuration header needs %1 bytes, got %2").arg(kHeaderLength).arg(bytes.size()));
    }
    devTypeId_ = getHwId(bytes);
    revision_ = ConfigRevision{(byteAt(bytes, kFlagsByte) & kDevFlag) != 0, byteAt(bytes, kRevisionByte)};
}

QString ConfigInfo::getHwId(const QByteArray &bytes) {
    constexpr int hexBase = 16;
    // Bytes 0x1b, 0x02 give 0x021b, shown as "021b". Bytes 0x05, 0x00 give "0005".
    const int id = byteAt(bytes, kHwIdLowByte) | (byteAt(bytes, kHwIdHighByte) << 8);
    return QString::number(id, hexBase).rightJustified(4, u'0');
}

QString ConfigInfo::toString() const {
    return QStringLiteral("dev: %1, rev: %2").arg(devTypeId_, revision_.toString());
}

size_t qHash(const ConfigInfo &info, size_t seed) noexcept {
    // The two flag constants make a development and a release revision of the same id and value
    // hash differently.
    const size_t flag = info.revision().isDev ? kDevHash : kReleaseHash;
    return ::qHash(info.devTypeId(), seed) ^ ::qHash(info.revision().value, seed) ^ flag;
}

} // namespace ks
