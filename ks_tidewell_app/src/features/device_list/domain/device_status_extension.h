#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_status.h"

#include "ks_firmware_loader/src/models/update_status.h"

namespace tidewell {

namespace DeviceStatusExtension {
// The status a listed device shows for a step of its network update; unknown for a
// microphone's step.
DeviceStatus fromUpdateStatus(const ks::UpdateStatus &status);
} // namespace DeviceStatusExtension

} // namespace tidewell
