#pragma once

#include "ks_firmware_loader/src/models/config_info.h"

#include <QByteArray>

namespace ks {

// The bytes of one configuration with the header read from them. The bytes are shared, not
// copied, between every copy of the record.
class ConfigFile {
public:
    // Fails as ConfigInfo does.
    explicit ConfigFile(QByteArray bytes) : bytes_(std::move(bytes)), info_(bytes_) {}

    const QByteArray &bytes() const { return bytes_; }
    const ConfigInfo &info() const { return info_; }

private:
    QByteArray bytes_;
    ConfigInfo info_;
};

} // namespace ks
