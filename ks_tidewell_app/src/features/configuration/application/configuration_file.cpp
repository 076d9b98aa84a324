/*
 * Builds the configFileFilter entries for the device list and defines the configuration-file
 * provider, which starts with no file and is released when unwatched.
 */
#include "ks_tidewell_app/src/features/configuration/application/configuration_file.h"

namespace tidewell {

DeviceListFilterEntry ConfigurationFile::filterEntry(const ks::ConfigInfo &info) {
    return DeviceListFilterEntry{DeviceListFilterKeys::configFileFilter, info};
}

// Carries an empty QString as its value; setConfigFile passes this entry to removeFilter.
DeviceListFilterEntry ConfigurationFile::filterEntry() {
    return DeviceListFilterEntry{DeviceListFilterKeys::configFileFilter, QString()};
}

const Provider<ConfigurationFile> configurationFileProvider{
    QStringLiteral("configurationFileProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &) { return std::make_shared<ConfigurationFile>(); }};

} // namespace tidewell
