#pragma once

#include "tools/device_sim/src/device_identity.h"

#include <QByteArray>
#include <QHostAddress>

namespace sim {

// The data of a READ_BOOT_INFO answer.
class BootInfo {
public:
    static QByteArray encode(const DeviceIdentity &identity, const QHostAddress &address);

private:
    static QByteArray networkTransportBytes(const QString &mac, const QHostAddress &address);
};

} // namespace sim
