#pragma once

#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/models/config_info.h"

namespace tidewell {

// No layout descriptor was loaded for a configuration; its text names the target file's info.
class ConfigurationDescriptorNotAvailable : public ks::Exception {
public:
    explicit ConfigurationDescriptorNotAvailable(ks::ConfigInfo info);

    const ks::ConfigInfo &info() const { return info_; }
    QString toString() const override { return message(); }

private:
    ks::ConfigInfo info_;
};

} // namespace tidewell
