#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_db.h"
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_timings.h"

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/async/subscription.h"
#include "ks_firmware_loader/src/config/mccfg.h"
#include "ks_firmware_loader/src/firmware/microchip_loader.h"
#include "ks_firmware_loader/src/logging/logger.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QHostAddress>
#include <QSet>

#include <memory>
#include <vector>

namespace tidewell {

class ConfigFileRepo;
class ConfigurationConverter;
class DeviceList;
class DeviceRefresher;
class UpdateChannels;

// What one update run needs, owned by the run itself so that nothing it uses can go away
// halfway: the device list, the store, the converter, the channels and the loaders' jobs.
struct UpdateRunParts {
    std::shared_ptr<DeviceList> deviceList;
    std::shared_ptr<ConfigFileRepo> repo;
    std::shared_ptr<ConfigurationConverter> converter;
    std::shared_ptr<DeviceRefresher> refresher;
    std::shared_ptr<UpdateChannels> channels;
    ks::MCCFG configLib;
    ks::Logger *logger;
    FirmwareUpdateTimings timings;
};

// One run of the firmware update: backups first, then the loaders side by side, each event
// mapped onto the device list and the channels, the restore chain after each target runs
// again, and the end once every target has settled. Each target keeps the record it was
// selected as: its backup, restore, name and statuses follow that record, never another
// device listed at the same address.
class UpdateRun : public std::enable_shared_from_this<UpdateRun> {
public:
    static inline const QString kFwuFailed = QStringLiteral("FWU failed");
    static inline const QString kNotInList = QStringLiteral("Unknown Error: Device should be in list");

    explicit UpdateRun(UpdateRunParts parts) : parts_(std::move(parts)) {}

    // Fails with UpdateRunError when any target failed, was left out because its backup failed,
    // or did not get its configuration back; every target settles, also when its loader's
    // stream ends without its outcome.
    QCoro::Task<> execute(std::vector<DeviceDBPtr> targets,
                          std::vector<std::shared_ptr<const ks::MicrochipLoader>> loaders);

private:
    // Whether the target may be updated: not when its backup failed while it was online.
    QCoro::Task<bool> backup(DeviceDBPtr record);
    QCoro::Task<> announceStoredFile(DeviceDBPtr record);
    void leaveOut(const DeviceDB &record, const QString &error);
    void startLoaders(const std::vector<std::vector<DeviceDBPtr>> &groups,
                      const std::vector<std::shared_ptr<const ks::MicrochipLoader>> &loaders);
    void onEvent(const ks::LoaderEvent &event);
    void onOutcome(const QHostAddress &address, const ks::UpdateStatus &status);
    void settleLeftovers(const std::vector<DeviceDBPtr> &group);
    void fail(const QHostAddress &address, const QString &target, ks::MicrochipUpdateStep step);
    // To the listed device that is the address's target; dropped when it has left the list.
    void show(const QHostAddress &address, const ks::UpdateStatus &status);
    QCoro::Task<> restoreChain(DeviceDBPtr record, QString target);
    QCoro::Task<> restore(DeviceDBPtr record);
    QCoro::Task<ks::ConfigFile> merged(QHostAddress address, ks::ConfigFile stored);
    QCoro::Task<> nameFallback(DeviceDBPtr record);
    QCoro::Task<> finish(std::vector<DeviceDBPtr> records);

    UpdateRunParts parts_;
    QHash<QHostAddress, DeviceDBPtr> records_;
    QHash<QHostAddress, ks::Completer<>> completions_;
    QSet<QHostAddress> restoring_;
    std::vector<ks::UpdateJob> jobs_;
    std::vector<ks::Subscription> subscriptions_;
};

} // namespace tidewell
