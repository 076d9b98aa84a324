#pragma once

#include "ks_firmware_loader/src/models/config_file.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace tidewell {

// The configuration file kept for a device's MAC address. No equality of its own.
class ConfigFileDB {
public:
    qint64 id = 0;
    // The device's full MAC address text.
    QString mac;
    // When the record was made; stored to the millisecond.
    std::chrono::system_clock::time_point date = std::chrono::system_clock::now();
    std::optional<ks::ConfigFile> file;

    // A new record holding the file; mac stays "" and date is now.
    static std::shared_ptr<ConfigFileDB> fromFile(const ks::ConfigFile &file);

    // The bytes of file. Fails with StateError while there is no file, so a record without one is
    // never stored.
    QByteArray dbFile() const;
    // Replaces file with one made from the bytes. Fails as ConfigInfo does (RangeError for fewer
    // than 12 bytes).
    void setDbFile(QByteArray bytes);
};

inline qint64 objectId(const ConfigFileDB &record) { return record.id; }

} // namespace tidewell
