#pragma once

#include <QString>

namespace tidewell {

// The state of a device in the table.
enum class DeviceStatus {
    offline,
    online,
    bootloader,
    fail,
    updating,
    configuration,
    unknown,
};

// "DeviceStatus.<name>".
QString toString(DeviceStatus status);

} // namespace tidewell
