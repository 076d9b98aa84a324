#pragma once

#include "ks_firmware_loader/src/models/cua_info.h"

#include <QString>

namespace tidewell {

// The chosen firmware archive as the screens show it.
class FirmwareData {
public:
    FirmwareData(QString filename, QString path, ks::CuaInfo info)
        : filename(std::move(filename)), path(std::move(path)), info(std::move(info)) {}

    QString filename;
    QString path;
    ks::CuaInfo info;

    // The device type id as four lower-case hexadecimal digits, "01a2".
    QString deviceTypeText() const;
    // The verify dialog's text: file name and device type id.
    QString toString() const;
};

} // namespace tidewell
