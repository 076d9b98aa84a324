#pragma once

#include "ks_tidewell_app/src/features/database/domain/config_file_db.h"
#include "ks_tidewell_app/src/features/database/domain/device_db.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include "ks_firmware_loader/src/logging/logger.h"
#include "ks_firmware_loader/src/models/config_file.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <memory>
#include <optional>

namespace tidewell {

class ObjectBox;

// The stored configuration files, at most one per device MAC address: the latest backup.
class ConfigFileRepo {
public:
    // The logger is the "domain" logger.
    ConfigFileRepo(ks::Logger &logger, std::shared_ptr<ObjectBox> store);

    // The file stored for the device's MAC. Fails with the bare text "No config file for " +
    // address + " in DB" when there is none.
    QCoro::Task<ks::ConfigFile> readConfigfileinDB(const DeviceDB &device) const;
    // Stores the record, replacing the one stored for the same MAC.
    QCoro::Task<> storeConfigfile(std::shared_ptr<ConfigFileDB> record) const;
    // When the file stored for the MAC was made; none without one.
    QCoro::Task<std::optional<QDateTime>> storedDate(QString mac) const;

private:
    static QCoro::Task<std::shared_ptr<ConfigFileDB>> lookup(std::shared_ptr<ObjectBox> store, QString mac);

    ks::Logger *logger_;
    std::shared_ptr<ObjectBox> store_;
};

// A new repository on the process-wide store whenever it is made; released when unwatched.
extern const Provider<ConfigFileRepo> configRepositoryProvider;

} // namespace tidewell
