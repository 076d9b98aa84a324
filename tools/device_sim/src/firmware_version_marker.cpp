/*
 * Writes a version as "FWVER=" plus the version and a NUL byte, and reads it back from a flash
 * image by finding the first "FWVER=" and taking the bytes up to the next NUL.
 */
#include "tools/device_sim/src/firmware_version_marker.h"

namespace sim {

namespace {
const QByteArray prefix = "FWVER=";
}

QByteArray FirmwareVersionMarker::encode(const QByteArray &version) { return prefix + version + '\0'; }

std::optional<QByteArray> FirmwareVersionMarker::find(const QByteArray &flashImage) {
    const qsizetype start = flashImage.indexOf(prefix);
    if (start < 0) {
        return std::nullopt;
    }
    const qsizetype versionAt = start + prefix.size();
    // In "abFWVER=2.0\0" the prefix is at 2, the version starts at 8 and the NUL is at 11, so the
    // result is "2.0". A prefix with no NUL after it gives nothing.
    const qsizetype end = flashImage.indexOf('\0', versionAt);
    if (end < 0) {
        return std::nullopt;
    }
    return flashImage.mid(versionAt, end - versionAt);
}

} // namespace sim
