#pragma once

#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/models/config_info.h"

namespace tidewell {

// No converter was loaded for a configuration; its text names the target file's info.
class ConfigurationConverterNotAvailable : public ks::Exception {
public:
    explicit ConfigurationConverterNotAvailable(ks::ConfigInfo info);

    const ks::ConfigInfo &info() const { return info_; }
    QString toString() const override { return message(); }

private:
    ks::ConfigInfo info_;
};

} // namespace tidewell
