#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_db.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tidewell {

class ProviderContainer;

// Renames the device on the device itself, reads it back and takes it out of the selection.
// Gives whether the device took the name; a failure is logged at INFO on "domain" with its
// text and never thrown.
QCoro::Task<bool> updateRemoteName(ProviderContainer &container, DeviceDBPtr device, QString name);

} // namespace tidewell
