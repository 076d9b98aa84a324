#pragma once

#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_timings.h"
#include "ks_tidewell_app/src/features/firmware_update/application/update_channels.h"
#include "ks_tidewell_app/src/features/firmware_update/domain/firmware_data.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include "ks_firmware_loader/src/config/mccfg.h"
#include "ks_firmware_loader/src/firmware/cua_archive.h"
#include "ks_firmware_loader/src/firmware/microchip_loader.h"
#include "ks_firmware_loader/src/logging/logger.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>

#include <memory>
#include <optional>
#include <vector>

namespace tidewell {

class ConfigFileRepo;
class ConfigurationConverter;
class ProviderContainer;

// Updates the selected network devices from the chosen firmware archive, keeping each device's
// configuration around the update, and shows every device's progress in the device list and on
// per-address channels. Also holds the chosen archive and takes a device out of its bootloader.
class FirmwareUpdateService {
public:
    static inline const QString kNoArchive = QStringLiteral("Archive should be chosen before reaching this point");
    static inline const QString kCuaCannotBeLoaded = QStringLiteral("Cua file cannot be loaded");

    // The container must outlive every run; the logger is the "application" logger.
    FirmwareUpdateService(ProviderContainer &container, ks::Logger &logger,
                          FirmwareUpdateTimings timings = FirmwareUpdateTimings());

    // The archive's information; the archive is not kept. An information entry that is no
    // UTF-8 text or names no hexadecimal type fails the task with "Cua file cannot be loaded";
    // any other error is raised by the call itself.
    QCoro::Task<ks::CuaInfo> checkFirmwareAt(const QString &path);

    // Chooses (opening the archive first: one that cannot be opened changes nothing) or forgets
    // the archive, sets or drops the "firmwareFilter" entry, clears the selection and shows the
    // choice.
    void setFirmwareFile(const std::optional<FirmwareData> &data);

    // Updates every selected device (each address once); fails at its end with UpdateRunError
    // when any target failed, was left out because its online backup failed, or did not get its
    // configuration back. Not re-entrant.
    QCoro::Task<> flashTargets();

    QCoro::Task<> exitBootloader(QHostAddress address);

    std::shared_ptr<StatusChannel> addStatusStreamFor(const QHostAddress &address);
    // A new channel, replacing the address's earlier one.
    std::shared_ptr<ProgressChannel> addProgressStreamFor(const QHostAddress &address);

    // The loaders and the converter of the running update; empty and none between runs.
    const std::vector<std::shared_ptr<const ks::MicrochipLoader>> &loaders() const { return loaders_; }
    bool holdsConverter() const { return converter_ != nullptr; }

private:
    std::vector<std::shared_ptr<const ks::MicrochipLoader>> makeLoaders(std::size_t targets);

    ProviderContainer &container_;
    ks::Logger *logger_;
    std::shared_ptr<const ks::CuaArchive> archive_;
    std::vector<std::shared_ptr<const ks::MicrochipLoader>> loaders_;
    std::shared_ptr<UpdateChannels> channels_ = std::make_shared<UpdateChannels>();
    std::shared_ptr<ConfigFileRepo> repo_;
    std::optional<ks::MCCFG> configLib_;
    std::shared_ptr<ConfigurationConverter> converter_;
    FirmwareUpdateTimings timings_;
};

// The one service of the process, kept for the whole run.
extern const Provider<FirmwareUpdateService> firmwareUpdateServiceProvider;

} // namespace tidewell
