#pragma once

#include "ks_tidewell_app/src/features/configuration/domain/configuration_data.h"
#include "ks_tidewell_app/src/features/database/domain/device_db.h"
#include "ks_tidewell_app/src/features/device_http/data/device_http_methods.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include "ks_firmware_loader/src/config/mccfg.h"
#include "ks_firmware_loader/src/logging/logger.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace tidewell {

class ProviderContainer;

// Waits and attempts of a configuration run; tests shrink them.
struct ConfigurationTimings {
    static constexpr std::chrono::milliseconds kSettle{5000};
    static constexpr int kOnlineAttempts = 20;

    // After the upload, before the first online check: the device restarts with the new file.
    std::chrono::milliseconds settle = kSettle;
    int onlineAttempts = kOnlineAttempts;
    DeviceOnlineCheckOptions online;
    DeviceRenameOptions rename;
    ks::MccfgOptions mccfg;
};

// Sends the chosen configuration file to the selected devices, writes each device's listed name
// back to it and shows each device's outcome in the device list.
class ConfigurationService {
public:
    static inline const QString kEmptyList = QStringLiteral("Called on empty list");
    static inline const QString kNotOnline = QStringLiteral("Device not online");
    // As much as a device's configuration download may hold; a larger file is no configuration.
    static constexpr qint64 kMaxFileBytes = qint64(16) * 1024 * 1024;

    // The container must outlive every run; the logger is the "application" logger.
    ConfigurationService(ProviderContainer &container, ks::Logger &logger,
                         ConfigurationTimings timings = ConfigurationTimings());

    // Reads the whole file at once and keeps it as the pending choice. Fails at once (not through
    // the task) when the file cannot be read, is no regular file ("Configuration file is not a
    // regular file"), holds more than kMaxFileBytes or is shorter than its header.
    QCoro::Task<ConfigurationData> checkConfigurationAt(const QString &path);

    // Chooses the pending file (with a record) or forgets every file (with none), sets or drops
    // the "configFileFilter" entry, clears the selection and shows the choice.
    void setConfigFile(const std::optional<ConfigurationData> &data);

    // Uploads the chosen file to every selected device at once (each address once), then checks
    // it is online and writes its listed name; each device ends online (and is refreshed) or
    // fail. Fails with "Called on empty list" when no file is chosen; never fails after that.
    // The run owns what it needs, so releasing the service does not stop it.
    QCoro::Task<> configureDevices();

    struct Run;

private:
    ProviderContainer &container_;
    ks::Logger *logger_;
    ConfigurationTimings timings_;
};

// A new service whenever it is made; released when unwatched.
extern const Provider<ConfigurationService> configurationServiceProvider;

} // namespace tidewell
