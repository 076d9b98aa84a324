/*
 * Holds the table's column definitions as published state, starting with the fixed columns. set()
 * turns each field into its definition and orders the definitions by their order value.
 */
#include "ks_tidewell_app/src/features/device_list/application/device_list_columns.h"

#include <algorithm>

namespace tidewell {

DeviceListColumns::DeviceListColumns() : StateNotifier(DeviceListColumnDefinition::fixedColumns()) {}

void DeviceListColumns::set(const QList<DeviceDataField> &fields) {
    QList<DeviceListColumnDefinition> columns;
    columns.reserve(fields.size());
    for (const DeviceDataField field : fields) {
        columns.append(DeviceListColumnDefinition::of(field));
    }
    // A stable sort keeps the given order among definitions with equal order. For example, a field
    // passed twice yields two adjacent definitions in input order.
    std::stable_sort(columns.begin(), columns.end(), [](const auto &a, const auto &b) { return a.order < b.order; });
    setState(std::move(columns));
}

const Provider<DeviceListColumns> deviceListColumnsProvider{
    QStringLiteral("deviceListColumnsProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &) { return std::make_shared<DeviceListColumns>(); }};

} // namespace tidewell
