/*
 * Reads and writes one column choice as JSON and builds the default fixed columns. fromJson checks
 * the field, then the order, and each failure is an ArgumentError; toJson writes the same two
 * members back; fixedColumns takes the fixed flags from the field table.
 */
#include "ks_tidewell_app/src/features/device_list/domain/device_list_column_definition.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace tidewell {

namespace {

constexpr const char *kFieldMember = "field";
constexpr const char *kOrderMember = "order";

// The names in table order, joined with commas ("schoolId, name, ip, mac" and so on), so every
// error shows all the choices.
QString supportedValues() {
    QStringList names;
    for (const auto &entry : ks::EnumTable<DeviceDataField>::entries) {
        names.append(QLatin1String(entry.name));
    }
    return names.join(QStringLiteral(", "));
}

// A JSON value as the error text names it: a text without its quotes.
QString shownValue(const nlohmann::ordered_json &value) {
    // A text shows bare, anything else as its JSON: the number 3 reads 3 and the text "foo" reads
    // foo.
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

DeviceDataField fieldFrom(const nlohmann::ordered_json &json) {
    const auto found = json.find(kFieldMember);
    if (found == json.end() || found->is_null()) {
        throw ks::ArgumentError(QStringLiteral("A value must be provided. Supported values: ") + supportedValues());
    }
    // A member that is not a text, such as 3, is treated like an unknown name and reported by its
    // value.
    const std::optional<DeviceDataField> field =
        found->is_string() ? ks::enumFromName<DeviceDataField>(QString::fromStdString(found->get<std::string>()))
                           : std::nullopt;
    if (!field) {
        throw ks::ArgumentError(
            QStringLiteral("`%1` is not one of the supported values: %2").arg(shownValue(*found), supportedValues()));
    }
    return *field;
}

int orderFrom(const nlohmann::ordered_json &json) {
    const auto found = json.find(kOrderMember);
    if (found == json.end() || !found->is_number()) {
        throw ks::ArgumentError(QStringLiteral("The column order must be a number"));
    }
    // Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2; the range is checked on the double
    // before the cast.
    const double whole = std::trunc(found->get<double>());
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max()) {
        throw ks::ArgumentError(QStringLiteral("The column order is out of range: ") + shownValue(*found));
    }
    return static_cast<int>(whole);
}

} // namespace

nlohmann::ordered_json DeviceListColumnDefinition::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // ordered_json keeps insertion order, so "field" is always written before "order".
    json[kFieldMember] = ks::enumName(field).toStdString();
    json[kOrderMember] = order;
    return json;
}

QList<DeviceListColumnDefinition> DeviceListColumnDefinition::fixedColumns() {
    QList<DeviceListColumnDefinition> columns;
    for (const auto &entry : ks::EnumTable<DeviceDataField>::entries) {
        if (entry.extra.fixed) {
            columns.append(of(entry.value));
        }
    }
    return columns;
}

DeviceListColumnDefinition DeviceListColumnDefinition::fromJson(const nlohmann::ordered_json &json) {
    // The field is read on its own line first, so when both members are bad, the field's error is
    // the one thrown.
    const DeviceDataField field = fieldFrom(json);
    return {field, orderFrom(json)};
}

} // namespace tidewell
