/*
 * Gives each DeviceStatus its text, prefixed with the type name.
 */
#include "ks_tidewell_app/src/features/database/domain/device_status.h"

namespace tidewell {

namespace {

QString name(DeviceStatus status) {
    switch (status) {
    case DeviceStatus::offline: return QStringLiteral("offline");
    case DeviceStatus::online: return QStringLiteral("online");
    case DeviceStatus::bootloader: return QStringLiteral("bootloader");
    case DeviceStatus::fail: return QStringLiteral("fail");
    case DeviceStatus::updating: return QStringLiteral("updating");
    case DeviceStatus::configuration: return QStringLiteral("configuration");
    case DeviceStatus::unknown: return QStringLiteral("unknown");
    }
    // Reached only for a value that is no enumerator, as a cast integer can be; its number takes
    // the name's place, giving for example "DeviceStatus.9".
    return QString::number(static_cast<int>(status));
}

} // namespace

QString toString(DeviceStatus status) { return QStringLiteral("DeviceStatus.") + name(status); }

} // namespace tidewell
