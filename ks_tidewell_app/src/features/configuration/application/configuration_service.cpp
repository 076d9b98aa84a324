/*
 * Reads a configuration file into a pending choice, commits or clears that choice together with
 * the device-list filter, and uploads the chosen file to the selected devices.
 * checkConfigurationAt must come before setConfigFile with a record, because choosePending commits
 * what it left in selectedConfigFileProvider. configureDevices copies the chosen file into a
 * shared Run and gives each target its own sendTo task. sendToAll starts all of them before
 * awaiting them in order. Each task catches its own errors and writes that device's outcome to the
 * device list, so one failing device does not stop the others.
 */
#include "ks_tidewell_app/src/features/configuration/application/configuration_service.h"

#include "ks_tidewell_app/src/features/configuration/application/configuration_file.h"
#include "ks_tidewell_app/src/features/configuration/application/configuration_timings_provider.h"
#include "ks_tidewell_app/src/features/configuration/application/selected_config_file.h"
#include "ks_tidewell_app/src/features/configuration/domain/device_refresher.h"
#include "ks_tidewell_app/src/features/configuration/domain/unique_targets.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_filter.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_service.h"
#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/detached_task.h"
#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/async/sleep.h"
#include "ks_firmware_loader/src/files/regular_file_reader.h"
#include "ks_firmware_loader/src/models/microchip_update_step.h"

#include <QFileInfo>

namespace tidewell {

// What one configuration run keeps for itself, whatever happens to the service.
struct ConfigurationService::Run {
    // Shared by all of a run's device tasks. The copied file and timings and the run's own MCCFG
    // keep the run going after the service is released; logger and container are plain pointers
    // and are not owned.
    std::shared_ptr<DeviceList> deviceList;
    ks::ConfigFile file;
    ConfigurationTimings timings;
    ks::Logger *logger;
    ks::MCCFG configLib;
    ProviderContainer *container;
};

namespace {

// Reads at most kMaxFileBytes, with "Configuration file" as the label in readRegularFile's
// messages.
QByteArray readWhole(const QString &path) {
    const ks::RegularFileLimits limits{QStringLiteral("Configuration file"), ConfigurationService::kMaxFileBytes};
    return ks::readRegularFile(path, limits);
}

// Wraps a finished value in a task, so checkConfigurationAt does all its reading and throwing
// before it returns the task.
QCoro::Task<ConfigurationData> ready(ConfigurationData data) { co_return data; }

QCoro::Task<> sendTo(std::shared_ptr<ConfigurationService::Run> run, DeviceDBPtr device) {
    // Taken before the try so that the catch and the final status can name the device.
    const QString address = device->ip.toString();
    // Stays running only if every step below succeeds; the catch turns it into failure, and
    // running is then the status given to a successful device.
    auto outcome = ks::MicrochipUpdateStep::running;
    try {
        auto uploading = run->configLib.upload(device->ip, run->file, run->timings.mccfg);
        co_await std::move(uploading);
        auto settling = ks::sleepFor(run->timings.settle, run->timings.mccfg.cancel);
        co_await std::move(settling);
        DeviceOnlineCheckOptions online = run->timings.online;
        ks::Logger *logger = run->logger;
        online.callback = [logger](int left) {
            logger->fine(QStringLiteral("Poll online status (retrying %1)").arg(left));
        };
        auto checking = DeviceHttpMethods::isOnline(*device, run->timings.onlineAttempts, online);
        // A device that does not answer within onlineAttempts counts as a failure, just like a
        // step that throws.
        if (!co_await std::move(checking)) {
            throw ks::Exception(ConfigurationService::kNotOnline);
        }
        // Writes the name held in the device record back to the device.
        auto naming = DeviceHttpMethods::setDeviceName(*device, device->name, run->timings.rename);
        co_await std::move(naming);
        run->logger->info(QStringLiteral("Name set"));
    } catch (...) {
        run->logger->warning(QStringLiteral("Cfg load failed for ") + address + QStringLiteral(": ") +
                             ks::errorText(std::current_exception()));
        outcome = ks::MicrochipUpdateStep::failure;
    }
    // Every target gets a status here, whether its steps succeeded or failed.
    const ks::UpdateStatus status(address, std::nullopt, outcome);
    run->deviceList->setUpdateState(device->ip, status);
    // Only a successful device is refreshed. The refresh is not awaited, and its failure reaches
    // only the log.
    if (outcome == ks::MicrochipUpdateStep::running) {
        const auto refresher = run->container->read(deviceRefresherProvider);
        ks::Logger *logger = run->logger;
        ks::runDetached(refresher->refreshDevice(device->ip), [logger, address](const QString &error) {
            logger->warning(QStringLiteral("Refresh of ") + address + QStringLiteral(" failed: ") + error);
        });
    }
}

QCoro::Task<> sendToAll(std::shared_ptr<ConfigurationService::Run> run, std::vector<DeviceDBPtr> targets) {
    // All tasks are created before any is awaited, so the uploads run side by side; awaiting them
    // in order only waits for the slowest. Example: targets taking 10 s, 2 s and 5 s finish after
    // about 10 s, not 17 s.
    std::vector<QCoro::Task<>> sequences;
    sequences.reserve(targets.size());
    for (const DeviceDBPtr &target : targets) {
        sequences.push_back(sendTo(run, target));
    }
    for (auto &sequence : sequences) {
        co_await std::move(sequence);
    }
}

} // namespace

ConfigurationService::ConfigurationService(ProviderContainer &container, ks::Logger &logger,
                                           ConfigurationTimings timings)
    : container_(container), logger_(&logger), timings_(std::move(timings)) {}

QCoro::Task<ConfigurationData> ConfigurationService::checkConfigurationAt(const QString &path) {
    // A read failure or a file shorter than its header throws here, before any task exists.
    ks::ConfigFile file(readWhole(path));
    ConfigurationData data(QFileInfo(path).fileName(), file.info());
    // Replaces any earlier pending file; nothing is chosen until setConfigFile is called with a
    // record.
    container_.read(selectedConfigFileProvider)->setPending(std::move(file));
    return ready(std::move(data));
}

void ConfigurationService::setConfigFile(const std::optional<ConfigurationData> &data) {
    const auto slot = container_.read(selectedConfigFileProvider);
    const auto filter = container_.read(deviceListFilterProvider);
    // With a record, the pending file from checkConfigurationAt becomes the chosen one; with none,
    // the slot is cleared and the filter entry is removed.
    if (data) {
        filter->addFilter(ConfigurationFile::filterEntry(data->info));
        slot->choosePending();
    } else {
        slot->clear();
        filter->removeFilter(ConfigurationFile::filterEntry());
    }
    // The selection is cleared either way, so devices picked under the previous file are not
    // configured with the new one.
    container_.read(deviceListServiceProvider)->clearSelected();
    // Published last, once the slot, the filter and the selection have all changed.
    container_.read(configurationFileProvider)->setState(data);
}

QCoro::Task<> ConfigurationService::configureDevices() {
    // A reference into the slot; the Run below copies it, so a later setConfigFile does not change
    // an upload that is already running.
    const std::optional<ks::ConfigFile> &chosen = container_.read(selectedConfigFileProvider)->chosen();
    if (!chosen) {
        throw ks::Exception(kEmptyList);
    }
    auto run = std::make_shared<Run>(Run{container_.read(deviceListProvider), *chosen, timings_, logger_,
                                         ks::MCCFG(*container_.read(libLoggerProvider)), &container_});
    // Each address is kept once, so a device selected twice gets one upload.
    const std::vector<DeviceDBPtr> targets =
        uniqueTargets(container_.read(deviceListServiceProvider)->selectedTargets());
    // All targets are marked updating before any upload starts.
    run->deviceList->setDeviceStatus(targets, DeviceStatus::updating);
    container_.read(presentationLoggerProvider)->info(QStringLiteral("Updating Configuration"));
    auto sending = sendToAll(std::move(run), targets);
    co_await std::move(sending);
}

const Provider<ConfigurationService> configurationServiceProvider{
    QStringLiteral("configurationServiceProvider"), ProviderLifetime::releasedWhenUnwatched, [](ProviderRef &ref) {
        // Each new service takes the timings held at that moment; a later change to the holder
        // reaches only services made afterwards.
        return std::make_shared<ConfigurationService>(ref.container(), *ref.read(applicationLoggerProvider),
                                                      ref.read(configurationTimingsProvider)->state());
    }};

} // namespace tidewell
