#pragma once

#include <QByteArray>

#include <optional>

namespace sim {

// The version a simulated firmware reports, carried in its first record as "FWVER=<version>\0".
struct FirmwareVersionMarker {
    static QByteArray encode(const QByteArray &version);
    // The version in a flash image, if it holds a marker.
    static std::optional<QByteArray> find(const QByteArray &flashImage);
};

} // namespace sim
