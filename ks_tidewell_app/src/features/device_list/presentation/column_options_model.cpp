/*
 * Keeps the "Show Column" dialog's working field list. reset copies it from the stored columns and
 * setShown edits it. apply turns it into column definitions and stores them through the device
 * list service, then emits applied() once they are stored.
 */
#include "ks_tidewell_app/src/features/device_list/presentation/column_options_model.h"

#include "ks_tidewell_app/src/features/device_list/application/device_list_columns.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_service.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/text/enum_table.h"

#include <QPointer>
#include <QVariantMap>

#include <memory>

namespace tidewell {

ColumnOptionsModel::ColumnOptionsModel(QObject *parent) : ViewModel(parent) {}

void ColumnOptionsModel::watch(ProviderContainer &container) {
    // The listener does nothing: a change in the stored columns leaves the working list alone
    // until reset is called.
    keep(container.listen(deviceListColumnsProvider, [] {}));
    reset();
}

void ColumnOptionsModel::reset() {
    working_.clear();
    for (const DeviceListColumnDefinition &definition : container().read(deviceListColumnsProvider)->state()) {
        working_.append(definition.field);
    }
    emit shownFieldsChanged();
}

QVariantList ColumnOptionsModel::options() const {
    QVariantList options;
    for (const auto &entry : ks::EnumTable<DeviceDataField>::entries) {
        // Fixed fields are left out, so the dialog offers no tick for them.
        if (!fixed(entry.value)) {
            options.append(QVariantMap{{QStringLiteral("field"), ks::enumName(entry.value)},
                                       {QStringLiteral("title"), label(entry.value)}});
        }
    }
    return options;
}

QStringList ColumnOptionsModel::shownFields() const {
    QStringList names;
    for (const DeviceDataField field : working_) {
        names.append(ks::enumName(field));
    }
    return names;
}

void ColumnOptionsModel::setShown(const QString &field, bool shown) {
    const std::optional<DeviceDataField> value = ks::enumFromName<DeviceDataField>(field);
    // Unknown names and ticks that change nothing return early, so a field is never listed twice
    // and no signal goes out.
    if (!value.has_value() || working_.contains(*value) == shown) {
        return;
    }
    if (shown) {
        // A newly ticked field goes to the end of the working list.
        working_.append(*value);
    } else {
        working_.removeAll(*value);
    }
    emit shownFieldsChanged();
}

void ColumnOptionsModel::apply() {
    QList<DeviceListColumnDefinition> definitions;
    // Missing fixed columns come first, then the working list in its own order. Each order is the
    // field's table position, so a working list of [mac, schoolId] gives name 1, ip 2, mac 3,
    // schoolId 0.
    for (const DeviceListColumnDefinition &fixedColumn : DeviceListColumnDefinition::fixedColumns()) {
        if (!working_.contains(fixedColumn.field)) {
            definitions.append(fixedColumn);
        }
    }
    for (const DeviceDataField field : working_) {
        definitions.append(DeviceListColumnDefinition::of(field));
    }
    // The model may be destroyed before storing ends; applied() is emitted only if it still
    // exists, and not at all when storing throws.
    QPointer<ColumnOptionsModel> self(this);
    const std::shared_ptr<DeviceListService> service = container().read(deviceListServiceProvider);
    launch([self, service, definitions]() -> QCoro::Task<> {
        QCoro::Task<> storing = service->storeColumns(definitions);
        co_await std::move(storing);
        if (self != nullptr) {
            emit self->applied();
        }
    });
}

} // namespace tidewell
