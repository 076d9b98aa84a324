/*
 * Drives firmware updates from the application side. setFirmwareFile opens the chosen archive and
 * keeps it, and flashTargets hands that archive to loaders and to one UpdateRun. flashTargets
 * passes the selected targets through uniqueTargets, marks them as updating, makes up to
 * maxLoaders loaders and awaits the run. The config repository and the MCCFG instance are made on
 * the first run and kept; the converter and the loaders live for one run only and are dropped
 * whether it succeeds or fails. The status and progress channels are shared between the runs and
 * the device table.
 */
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_service.h"

#include "ks_tidewell_app/src/features/configuration/data/configuration_converter.h"
#include "ks_tidewell_app/src/features/configuration/domain/device_refresher.h"
#include "ks_tidewell_app/src/features/configuration/domain/unique_targets.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_filter.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_service.h"
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_file.h"
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_timings_provider.h"
#include "ks_tidewell_app/src/features/firmware_update/application/update_run.h"
#include "ks_tidewell_app/src/features/firmware_update/data/config_file_repo.h"
#include "ks_tidewell_app/src/utils/app_settings.h"
#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <algorithm>

namespace tidewell {

namespace {

// The coroutine frame holds the shared archive, so the archive lives until the info has been read.
QCoro::Task<ks::CuaInfo> infoOf(std::shared_ptr<const ks::CuaArchive> archive) { co_return archive->info(); }

// The throw happens inside the coroutine, so the error reaches whoever awaits the task rather than
// the caller; the co_return is only there to make this a coroutine.
QCoro::Task<ks::CuaInfo> cannotBeLoaded() {
    throw ks::TextError(FirmwareUpdateService::kCuaCannotBeLoaded);
    co_return ks::CuaInfo();
}

} // namespace

FirmwareUpdateService::FirmwareUpdateService(ProviderContainer &container, ks::Logger &logger,
                                             FirmwareUpdateTimings timings)
    : container_(container), logger_(&logger), timings_(std::move(timings)) {}

QCoro::Task<ks::CuaInfo> FirmwareUpdateService::checkFirmwareAt(const QString &path) {
    try {
        // fromFile runs before any task exists, so only a format error becomes a failing task; any
        // other error from opening escapes this call directly.
        return infoOf(std::make_shared<const ks::CuaArchive>(ks::CuaArchive::fromFile(path)));
    } catch (const ks::CuaFormatException &) {
        return cannotBeLoaded();
    }
}

void FirmwareUpdateService::setFirmwareFile(const std::optional<FirmwareData> &data) {
    const auto filter = container_.read(deviceListFilterProvider);
    if (data) {
        // The archive is opened before anything is changed, so a throwing fromFile leaves the
        // filter, the selection and the archive as they were.
        auto archive = std::make_shared<const ks::CuaArchive>(ks::CuaArchive::fromFile(data->path));
        filter->addFilter(DeviceListFilterEntry{DeviceListFilterKeys::firmwareFilter, data->deviceTypeText()});
        archive_ = std::move(archive);
    } else {
        archive_.reset();
        filter->removeFilter(DeviceListFilterEntry{DeviceListFilterKeys::firmwareFilter, QString()});
    }
    // The selection is cleared for either choice, and the new state is published last, so watchers
    // of firmwareFileProvider see it only after the filter and the archive are in place.
    container_.read(deviceListServiceProvider)->clearSelected();
    container_.read(firmwareFileProvider)->setState(data);
}

std::vector<std::shared_ptr<const ks::MicrochipLoader>> FirmwareUpdateService::makeLoaders(std::size_t targets) {
    // The count is at least one and at most the number of targets. For example, 40 targets with
    // maxLoaders 15 give 15 loaders, 3 targets give 3, and maxLoaders 0 gives 1 (or 0 when there
    // are no targets).
    const std::size_t count = std::min(targets, static_cast<std::size_t>(std::max(timings_.maxLoaders, 1)));
    std::vector<std::shared_ptr<const ks::MicrochipLoader>> made;
    for (std::size_t i = 0; i < count; ++i) {
        // Every loader shares the one archive, the bootloader access value and the loader timings.
        made.push_back(std::make_shared<const ks::MicrochipLoader>(
            *container_.read(libLoggerProvider), archive_, AppSettings::bootloaderAccessValue(), timings_.loader));
    }
    // The loaders are also kept in loaders_, so loaders() shows them while the run lasts;
    // flashTargets clears them afterwards.
    loaders_.insert(loaders_.end(), made.begin(), made.end());
    return made;
}

QCoro::Task<> FirmwareUpdateService::flashTargets() {
    // This is checked before any state is touched, so a missing archive leaves the device list
    // untouched.
    if (!archive_) {
        throw ks::Exception(kNoArchive);
    }
    // The repository and MCCFG are made once and reused by later runs; the converter below is read
    // again on every run and reset after it.
    if (!repo_) {
        repo_ = container_.read(configRepositoryProvider);
    }
    if (!configLib_) {
        configLib_.emplace(*container_.read(libLoggerProvider));
    }
    converter_ = container_.read(configurationConverterProvider);
    const std::vector<DeviceDBPtr> targets =
        uniqueTargets(container_.read(deviceListServiceProvider)->selectedTargets());
    const auto deviceList = container_.read(deviceListProvider);
    // Every target is marked as updating before the run starts; the run then moves each row on
    // from its events.
    deviceList->setDeviceStatus(targets, DeviceStatus::updating);
    // The run gets its own shared pointers to every part, so detached restore chains that hold the
    // run keep these parts too.
    auto run = std::make_shared<UpdateRun>(UpdateRunParts{deviceList, repo_, converter_,
                                                          container_.read(deviceRefresherProvider), channels_,
                                                          *configLib_, logger_, timings_});
    // The failure is kept rather than rethrown at once, so that the converter and the loaders are
    // released after both success and failure, and only then is it raised again.
    std::exception_ptr failure;
    try {
        // makeLoaders runs before execute is entered, so loaders_ is already filled even if
        // execute fails straight away.
        auto running = run->execute(targets, makeLoaders(targets.size()));
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    converter_.reset();
    loaders_.clear();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> FirmwareUpdateService::exitBootloader(QHostAddress address) {
    return ks::MicrochipLoader::exitBootloader(std::move(address), *container_.read(libLoggerProvider));
}

std::shared_ptr<StatusChannel> FirmwareUpdateService::addStatusStreamFor(const QHostAddress &address) {
    // Gives the address's existing status channel, or one made on this first request.
    return channels_->statusFor(address);
}

std::shared_ptr<ProgressChannel> FirmwareUpdateService::addProgressStreamFor(const QHostAddress &address) {
    return channels_->newProgressFor(address);
}

const Provider<FirmwareUpdateService> firmwareUpdateServiceProvider{
    QStringLiteral("firmwareUpdateServiceProvider"), ProviderLifetime::keptForRun, [](ProviderRef &ref) {
        return std::make_shared<FirmwareUpdateService>(ref.container(), *ref.read(applicationLoggerProvider),
                                                       ref.read(firmwareUpdateTimingsProvider)->state());
    }};

} // namespace tidewell
