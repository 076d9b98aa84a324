/*
 * Stores the column choice as JSON text in the default QSettings under kSettingKey and reads it
 * back. Reading never fails: an absent setting gives the defaults, and an unreadable one is logged
 * and also gives the defaults.
 */
#include "ks_tidewell_app/src/features/device_list/data/device_list_selected_columns_repo.h"

#include "ks_tidewell_app/src/features/device_list/data/json_decoding.h"
#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/providers/provider_ref.h"

#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include <QSettings>

#include <exception>

namespace tidewell {

namespace {

// Fails with the decoder's or the definition's error.
QList<DeviceListColumnDefinition> decodeColumns(const QString &text) {
    // decodeJson throws ks::Exception for text that is not JSON. The shape checks below throw
    // ArgumentError, and errors from fromJson pass through unchanged.
    const nlohmann::ordered_json json = decodeJson(text);
    if (!json.is_array()) {
        throw ks::ArgumentError(QStringLiteral("The column setting is not a list"));
    }
    QList<DeviceListColumnDefinition> columns;
    // The result is all or nothing: one bad element discards the whole stored list.
    for (const auto &element : json) {
        if (!element.is_object()) {
            throw ks::ArgumentError(QStringLiteral("A column of the setting is not an object"));
        }
        columns.append(DeviceListColumnDefinition::fromJson(element));
    }
    return columns;
}

QString encodeColumns(const QList<DeviceListColumnDefinition> &definitions) {
    nlohmann::ordered_json json = nlohmann::ordered_json::array();
    for (const auto &definition : definitions) {
        json.push_back(definition.toJson());
    }
    return QString::fromStdString(json.dump());
}

} // namespace

QCoro::Task<QList<DeviceListColumnDefinition>> DeviceListSelectedColumnsRepo::fetchColumns() const {
    // A default-constructed QSettings uses the application's organization and name.
    const QVariant stored = QSettings().value(kSettingKey);
    // An absent setting is not an error, so no log entry is written here.
    if (!stored.isValid()) {
        co_return defaultColumns();
    }
    try {
        co_return decodeColumns(stored.toString());
    } catch (...) {
        logger_->severe(ks::errorText(std::current_exception()));
    }
    co_return defaultColumns();
}

QCoro::Task<> DeviceListSelectedColumnsRepo::storeColumns(QList<DeviceListColumnDefinition> definitions) const {
    // The write happens synchronously; co_return only gives the function its task form.
    QSettings().setValue(kSettingKey, encodeColumns(definitions));
    co_return;
}

// The result is the fixed columns followed by mac, product and type, each from
// DeviceListColumnDefinition::of.
QList<DeviceListColumnDefinition> DeviceListSelectedColumnsRepo::defaultColumns() {
    QList<DeviceListColumnDefinition> columns = DeviceListColumnDefinition::fixedColumns();
    for (const DeviceDataField field : kDefaultExtraFields) {
        columns.append(DeviceListColumnDefinition::of(field));
    }
    return columns;
}

const Provider<DeviceListSelectedColumnsRepo> deviceListColumnsRepoProvider{
    QStringLiteral("deviceListColumnsRepoProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<DeviceListSelectedColumnsRepo>(*ref.read(dataLoggerProvider)); }};

} // namespace tidewell
