#pragma once

#include "ks_firmware_loader/src/firmware/fw_archive.h"
#include "ks_firmware_loader/src/models/cua_info.h"

#include <QByteArray>
#include <QString>

namespace ks {

// A firmware archive ("cua"): a ZIP file whose "update.info" names the device type, and the
// firmware files in archive order.
class CuaArchive : public FWArchive {
public:
    static inline const QString kInfoEntry = QStringLiteral("update.info");

    // Fails with "Cua is missing DevTypeID" when no information entry names the type, also for
    // bytes that are no ZIP archive at all, and with a clear message for a damaged archive.
    explicit CuaArchive(const QByteArray &zipBytes);
    // Reads the whole file at once.
    static CuaArchive fromFile(const QString &path);

    const CuaInfo &info() const { return info_; }

private:
    CuaInfo info_;
};

} // namespace ks
