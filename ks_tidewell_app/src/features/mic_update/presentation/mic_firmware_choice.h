#pragma once

#include "ks_tidewell_app/src/features/device_list/data/product_map_repo.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace tidewell {

// The product map's "hwdevtype" text of a device type id: lower-case hexadecimal, four digits.
QString hwdevtypeText(int devTypeId);

// The archive's path when the product map names the connected model first among those of the
// archive's device type. Fails with the archive reader's or the map's error, or with
// "Firmware file is not compatible with the device".
QCoro::Task<QString> compatibleFirmwarePath(QString path, QString model, std::shared_ptr<const ProductMapRepo> map);

} // namespace tidewell
