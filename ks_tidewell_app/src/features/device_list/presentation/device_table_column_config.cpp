/*
 * Looks up the fixed table layout for a device field in one map that is built on first use and
 * shared by every caller.
 */
#include "ks_tidewell_app/src/features/device_list/presentation/device_table_column_config.h"

#include <map>

namespace tidewell {

const DeviceTableColumnConfig &DeviceTableColumnConfig::of(DeviceDataField field) {
    using Field = DeviceDataField;
    static const std::map<Field, DeviceTableColumnConfig> config{
        {Field::schoolId, {nullptr, 45, false}},
        {Field::name, {DeviceTableSorts::sortName, 150, false}},
        {Field::ip, {DeviceTableSorts::sortIP, 125, false}},
        {Field::mac, {nullptr, 110, false}},
        {Field::product, {nullptr, 90, true}},
        {Field::type, {DeviceTableSorts::sortModel, 90, true}},
        {Field::fwVer, {nullptr, 90, true}},
        {Field::cfgVer, {nullptr, 80, true}},
        {Field::caclVer, {nullptr, 60, true}},
        {Field::hwId, {nullptr, 60, true}},
        {Field::blVer, {nullptr, 90, true}},
    };
    // at throws std::out_of_range for a field missing from the map, so every field the table can
    // show needs an entry here.
    return config.at(field);
}

} // namespace tidewell
