#pragma once

#include "ks_firmware_loader/src/models/config_info.h"

#include <QString>

#include <map>
#include <set>
#include <variant>

namespace tidewell {

// The keys of the device-list filter.
namespace DeviceListFilterKeys {
// The set of school ids whose devices are hidden; present only while not empty.
inline const QString hideSchoolId = QStringLiteral("hideSchoolId");
// The chosen firmware archive's device type id, four lower-case hexadecimal digits.
inline const QString firmwareFilter = QStringLiteral("firmwareFilter");
// The chosen configuration file's ConfigInfo.
inline const QString configFileFilter = QStringLiteral("configFileFilter");
} // namespace DeviceListFilterKeys

using HiddenSchoolIds = std::set<qint64>;

// A value of an entry handed to the filter.
using DeviceListFilterValue = std::variant<qint64, QString, ks::ConfigInfo>;

// One entry handed to addFilter or removeFilter.
struct DeviceListFilterEntry {
    QString key;
    DeviceListFilterValue value;
};

// A value the filter map holds: the hidden-school set under "hideSchoolId", the entry's own
// value under any other key.
using DeviceListFilterMapValue = std::variant<HiddenSchoolIds, qint64, QString, ks::ConfigInfo>;

// The filter map; an empty one filters nothing.
using DeviceListFilterMap = std::map<QString, DeviceListFilterMapValue>;

} // namespace tidewell
