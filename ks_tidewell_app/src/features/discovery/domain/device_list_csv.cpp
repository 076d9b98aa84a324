/*
 * Builds the device list's CSV text. The header and every row walk the same DeviceDataField table
 * in the same order, so each title sits above its column's values. The rows are then handed to
 * CsvEncoder.
 */
#include "ks_tidewell_app/src/features/discovery/domain/device_list_csv.h"

#include "ks_tidewell_app/src/features/device_list/domain/device_data_field.h"
#include "ks_tidewell_app/src/features/discovery/domain/csv_encoder.h"

namespace tidewell {

namespace {

using FieldTable = ks::EnumTable<DeviceDataField>;

// Uses the table's entry order, which is the order row() uses as well.
QStringList header() {
    QStringList titles;
    for (const auto &entry : FieldTable::entries) {
        titles.append(label(entry.value));
    }
    return titles;
}

QStringList row(const DeviceDB &device) {
    QStringList fields;
    fields.reserve(qsizetype(FieldTable::entries.size()));
    for (const auto &entry : FieldTable::entries) {
        fields.append(valueToString(entry.value, device));
    }
    return fields;
}

} // namespace

QString DeviceListCsv::text(const std::vector<DeviceDBPtr> &devices) {
    QList<QStringList> rows;
    // One extra slot is reserved for the header row.
    rows.reserve(qsizetype(devices.size()) + 1);
    rows.append(header());
    for (const DeviceDBPtr &device : devices) {
        rows.append(row(*device));
    }
    return CsvEncoder::encode(rows);
}

} // namespace tidewell
