#pragma once

#include "ks_firmware_loader/src/models/config_info.h"

#include <QString>

namespace tidewell {

// The chosen configuration file as the screens show it.
class ConfigurationData {
public:
    ConfigurationData(QString filename, ks::ConfigInfo info) : filename(std::move(filename)), info(std::move(info)) {}

    QString filename;
    ks::ConfigInfo info;

    // The verify dialog's text: file name, hardware id and revision number, "(dev)" for a
    // development revision.
    QString toString() const;
};

} // namespace tidewell
