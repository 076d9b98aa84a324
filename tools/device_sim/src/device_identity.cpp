/*
 * Derives a per-host identity: the MAC's last octet and the device name come from the host number,
 * and all other fields keep their defaults.
 */
#include "tools/device_sim/src/device_identity.h"

namespace sim {

DeviceIdentity DeviceIdentity::numbered(int host) {
    DeviceIdentity identity;
    // Host 10 gives "00:1A:2B:0C:00:0A". A host above 255 gives more than two hex digits.
    identity.mac = QStringLiteral("00:1A:2B:0C:00:%1").arg(host, 2, 16, QLatin1Char('0')).toUpper();
    identity.name = QStringLiteral("Sim-Device-%1").arg(host);
    return identity;
}

} // namespace sim
