#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>

namespace tidewell {

// Sweeps one listed address again, so the device list shows what the device now reports.
class DeviceRefresher {
public:
    virtual ~DeviceRefresher() = default;
    virtual QCoro::Task<> refreshDevice(QHostAddress address) = 0;
};

// Released when unwatched.
extern const Provider<DeviceRefresher> deviceRefresherProvider;

} // namespace tidewell
