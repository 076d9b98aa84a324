#pragma once

#include "ks_tidewell_app/src/features/device_list/domain/device_data_field.h"

#include <QList>

#include <nlohmann/json.hpp>

namespace tidewell {

// One chosen column: its field and the field's position in the table.
struct DeviceListColumnDefinition {
    DeviceDataField field = DeviceDataField::schoolId;
    int order = 0;

    // {"field":<the field's name>,"order":<order>}, members in that order.
    nlohmann::ordered_json toJson() const;

    // Reads "field" by the value's name and the integer part of the number "order". Fails with
    // ArgumentError for an unknown or missing field name and for an order that is no number.
    static DeviceListColumnDefinition fromJson(const nlohmann::ordered_json &json);

    // The field with its position in the table as order.
    static DeviceListColumnDefinition of(DeviceDataField field) { return {field, position(field)}; }
    // The fixed fields, each with its position as order.
    static QList<DeviceListColumnDefinition> fixedColumns();

    friend bool operator==(const DeviceListColumnDefinition &, const DeviceListColumnDefinition &) = default;
};

} // namespace tidewell
