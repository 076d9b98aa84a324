#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"

#include "ks_cfg_converter/src/cfg_converter.h"
#include "ks_cfg_converter/src/cfg_descriptor.h"
#include "ks_firmware_loader/src/logging/logger.h"
#include "ks_firmware_loader/src/models/config_file.h"
#include "ks_firmware_loader/src/models/config_info.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <unordered_map>

namespace tidewell {

// The configuration converter for the firmware update: finds the layout descriptor of a
// configuration revision through the descriptor map and keeps descriptors and converters per
// ConfigInfo for the life of this instance.
class ConfigurationConverter {
public:
    static inline const QString kDescriptorFolder = QStringLiteral("assets/cfg_descriptors/");
    static inline const QString kDescriptorMap = QStringLiteral("assets/cfg_descriptors/default_descriptors.json");

    explicit ConfigurationConverter(ks::Logger &logger) : logger_(&logger) {}

    // Reads the descriptor map and the info's descriptor afresh, then caches the descriptor and a
    // converter from it under the info. Fails for an unknown hardware id or revision, or with the
    // asset's or decoder's error; nothing is cached then.
    QCoro::Task<> loadConverter(ks::ConfigInfo info);

    // The source file in the target file's layout. Fails with ConfigurationConverterNotAvailable
    // or ConfigurationDescriptorNotAvailable, both naming the target's info, when the source's
    // converter or the target's descriptor was not loaded.
    QCoro::Task<ks::ConfigFile> convert(ks::ConfigFile source, ks::ConfigFile target) const;

private:
    static QCoro::Task<QString> descriptorFilename(ks::ConfigInfo info);

    std::unordered_map<ks::ConfigInfo, ks::CfgConverter> converters_;
    std::unordered_map<ks::ConfigInfo, ks::CfgDescriptor> descriptors_;
    ks::Logger *logger_;
};

// A new converter with empty caches, on the "data" logger; released when unwatched.
extern const Provider<ConfigurationConverter> configurationConverterProvider;

} // namespace tidewell
