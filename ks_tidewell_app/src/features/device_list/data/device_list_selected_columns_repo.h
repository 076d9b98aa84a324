#pragma once

#include "ks_tidewell_app/src/features/device_list/domain/device_list_column_definition.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include "ks_firmware_loader/src/logging/logger.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace tidewell {

// Reads and writes the user's column choice, kept across runs in the application's settings
// under "displayColumns" as a JSON array of column definitions.
class DeviceListSelectedColumnsRepo {
public:
    static inline const QString kSettingKey = QStringLiteral("displayColumns");
    static inline const QList<DeviceDataField> kDefaultExtraFields{DeviceDataField::mac, DeviceDataField::product,
                                                                   DeviceDataField::type};

    // Logs an unreadable setting at SEVERE on the given logger (the "data" logger).
    explicit DeviceListSelectedColumnsRepo(ks::Logger &logger = ks::Logger::silent()) : logger_(&logger) {}

    // The stored definitions in their stored order; the default when the setting is absent or
    // cannot be read, which is logged. Never fails.
    QCoro::Task<QList<DeviceListColumnDefinition>> fetchColumns() const;

    // Writes the definitions' JSON text under the key.
    QCoro::Task<> storeColumns(QList<DeviceListColumnDefinition> definitions) const;

    // The fixed fields followed by the default extra fields, each with its position as order.
    static QList<DeviceListColumnDefinition> defaultColumns();

private:
    ks::Logger *logger_;
};

// A new repository whenever it is made; released when unwatched.
extern const Provider<DeviceListSelectedColumnsRepo> deviceListColumnsRepoProvider;

} // namespace tidewell
