#pragma once

#include "ks_tidewell_app/src/features/device_list/domain/device_data_field.h"
#include "ks_tidewell_app/src/features/device_list/presentation/device_table_sorts.h"

namespace tidewell {

// How the table shows one field: its sort, if the heading takes clicks, and its width, shared
// by the heading and the cells (at least width, or exactly width when fixedWidth).
struct DeviceTableColumnConfig {
    DeviceSort sort = nullptr;
    int width = 0;
    bool fixedWidth = true;

    static const DeviceTableColumnConfig &of(DeviceDataField field);
};

} // namespace tidewell
