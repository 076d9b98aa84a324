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
    // Far above any real firmware; an entry, or all entries together, that hold more are
    // refused before they are read, so a hostile archive cannot claim the memory it names.
    static constexpr qint64 kMaxEntryBytes = qint64(64) * 1024 * 1024;
    static constexpr qint64 kMaxTotalBytes = qint64(256) * 1024 * 1024;

    // Fails with "Cua is missing DevTypeID" when no information entry names the type, also for
    // bytes that are no ZIP archive at all; with CuaFormatException when the information entry
    // is unreadable; with a clear message for a damaged or oversized archive. Every failure is
    // an Exception.
    explicit CuaArchive(const QByteArray &zipBytes);
    // Reads the whole file at once. Fails with "Cua file is not a regular file" for a FIFO, a
    // device or the like, and refuses a file larger than kMaxTotalBytes unread.
    static CuaArchive fromFile(const QString &path);

    const CuaInfo &info() const { return info_; }

private:
    CuaInfo info_;
};

} // namespace ks
