#pragma once

#include "ks_tidewell_app/src/features/configuration/domain/configuration_data.h"
#include "ks_tidewell_app/src/features/device_list/domain/device_list_filter_map.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

#include <optional>

namespace tidewell {

// The chosen configuration file as the screens show it, or none; changed only by
// ConfigurationService::setConfigFile.
class ConfigurationFile : public StateNotifier<std::optional<ConfigurationData>> {
public:
    ConfigurationFile() : StateNotifier(std::nullopt) {}

    // The device-list filter entry of a chosen file's info; its value is none without one.
    static DeviceListFilterEntry filterEntry(const ks::ConfigInfo &info);
    static DeviceListFilterEntry filterEntry();
};

// Released when unwatched.
extern const Provider<ConfigurationFile> configurationFileProvider;

} // namespace tidewell
