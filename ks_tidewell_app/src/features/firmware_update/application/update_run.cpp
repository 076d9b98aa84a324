#include "ks_tidewell_app/src/features/firmware_update/application/update_run.h"

#include "ks_tidewell_app/src/features/configuration/data/configuration_converter.h"
#include "ks_tidewell_app/src/features/configuration/domain/device_refresher.h"
#include "ks_tidewell_app/src/features/database/domain/config_file_db.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/firmware_update/application/update_channels.h"
#include "ks_tidewell_app/src/features/firmware_update/data/config_file_repo.h"
#include "ks_tidewell_app/src/features/firmware_update/domain/target_groups.h"
#include "ks_tidewell_app/src/features/firmware_update/domain/update_run_error.h"

#include "ks_firmware_loader/src/async/detached_task.h"
#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/async/sleep.h"

namespace tidewell {

namespace {

using Step = ks::MicrochipUpdateStep;

QString targetLine(const QHostAddress &address, const QString &text) {
    return QStringLiteral("Target: ") + address.toString() + QStringLiteral(", ") + text;
}

bool isStep(const ks::UpdateStatus &status, Step step) {
    const auto *network = std::get_if<Step>(&status.state());
    return network && *network == step;
}

QCoro::Task<> chainOf(std::shared_ptr<UpdateRun> run, QCoro::Task<> chain) {
    co_await std::move(chain);
    run.reset();
}

} // namespace

QCoro::Task<> UpdateRun::execute(std::vector<DeviceDBPtr> targets,
                                 std::vector<std::shared_ptr<const ks::MicrochipLoader>> loaders) {
    const auto self = shared_from_this();
    for (const DeviceDBPtr &target : targets) {
        completions_.insert(target->ip, ks::Completer<>());
    }
    std::vector<QCoro::Task<>> backups;
    backups.reserve(targets.size());
    for (const DeviceDBPtr &target : targets) {
        backups.push_back(backup(target));
    }
    for (auto &backing : backups) {
        co_await std::move(backing);
    }
    startLoaders(dealTargets(targets, static_cast<int>(loaders.size())), loaders);
    auto finishing = finish(std::move(targets));
    co_await std::move(finishing);
}

QCoro::Task<> UpdateRun::backup(DeviceDBPtr target) {
    const auto self = shared_from_this();
    try {
        auto checking = DeviceHttpMethods::isOnline(*target, parts_.timings.backupOnlineAttempts, parts_.timings.online);
        if (!co_await std::move(checking)) {
            co_return;
        }
        auto dumping = parts_.configLib.dump(target->ip, parts_.timings.mccfg);
        const ks::ConfigFile file = co_await std::move(dumping);
        const std::shared_ptr<ConfigFileDB> record = ConfigFileDB::fromFile(file);
        record->mac = target->mac;
        auto storing = parts_.repo->storeConfigfile(record);
        co_await std::move(storing);
        auto loading = parts_.converter->loadConverter(file.info());
        co_await std::move(loading);
    } catch (...) {
        parts_.logger->info(ks::errorText(std::current_exception()));
    }
}

void UpdateRun::startLoaders(const std::vector<std::vector<DeviceDBPtr>> &groups,
                             const std::vector<std::shared_ptr<const ks::MicrochipLoader>> &loaders) {
    for (std::size_t i = 0; i < groups.size(); ++i) {
        QStringList addresses;
        for (const DeviceDBPtr &target : groups[i]) {
            addresses.append(target->ip.toString());
        }
        jobs_.push_back(loaders[i]->update(addresses));
        const std::vector<DeviceDBPtr> group = groups[i];
        subscriptions_.push_back(jobs_.back().events().listen(
            [this](const ks::LoaderEvent &event) { onEvent(event); },
            [this](const std::exception_ptr &error) { parts_.logger->info(ks::errorText(error)); },
            [this, group] { settleLeftovers(group); }));
    }
    for (ks::UpdateJob &job : jobs_) {
        job.start();
    }
}

void UpdateRun::onEvent(const ks::LoaderEvent &event) {
    const QHostAddress address(ks::targetOf(event));
    if (const auto *progress = std::get_if<ks::MicrochipUpdateProgress>(&event)) {
        parts_.channels->publish(address, *progress);
        return;
    }
    const auto &status = std::get<ks::UpdateStatus>(event);
    parts_.deviceList->setUpdateState(address, status);
    parts_.channels->publish(address, status);
    onOutcome(address, status);
}

void UpdateRun::onOutcome(const QHostAddress &address, const ks::UpdateStatus &status) {
    if (isStep(status, Step::failure) || isStep(status, Step::connectionTimeout)) {
        fail(address, status.target(), std::get<Step>(status.state()));
    } else if (isStep(status, Step::running) && !restoring_.contains(address)) {
        restoring_.insert(address);
        ks::Logger *logger = parts_.logger;
        ks::runDetached(chainOf(shared_from_this(), restoreChain(address, status.target())),
                        [logger](const QString &error) { logger->severe(error); });
    }
}

void UpdateRun::settleLeftovers(const std::vector<DeviceDBPtr> &group) {
    for (const DeviceDBPtr &target : group) {
        if (!restoring_.contains(target->ip) && !completions_.value(target->ip).isCompleted()) {
            parts_.logger->info(targetLine(target->ip, QStringLiteral("Update ended without an outcome")));
            fail(target->ip, target->ip.toString(), Step::failure);
        }
    }
}

void UpdateRun::fail(const QHostAddress &address, const QString &target, Step step) {
    completions_.value(address).completeError(std::make_exception_ptr(ks::Exception(kFwuFailed)));
    parts_.deviceList->setUpdateState(address, ks::UpdateStatus(target, std::nullopt, step));
}

QCoro::Task<> UpdateRun::restoreChain(QHostAddress address, QString target) {
    parts_.deviceList->setUpdateState(address, ks::UpdateStatus(target, std::nullopt, Step::configuration));
    bool restored = true;
    try {
        auto restoring = restore(address);
        co_await std::move(restoring);
    } catch (...) {
        restored = false;
    }
    bool failed = false;
    if (!restored) {
        try {
            auto naming = nameFallback(address);
            co_await std::move(naming);
        } catch (...) {
            parts_.logger->info(targetLine(address, ks::errorText(std::current_exception())));
            failed = true;
        }
    }
    if (!failed) {
        try {
            auto refreshing = parts_.refresher->refreshDevice(address);
            co_await std::move(refreshing);
        } catch (...) {
            parts_.logger->info(targetLine(address, ks::errorText(std::current_exception())));
            failed = true;
        }
    }
    if (failed) {
        parts_.deviceList->setUpdateState(address, ks::UpdateStatus(target, std::nullopt, Step::failure));
    }
    completions_.value(address).complete();
}

QCoro::Task<> UpdateRun::restore(QHostAddress address) {
    const DeviceDBPtr entry = listed(address);
    if (!entry) {
        co_return;
    }
    try {
        auto reading = parts_.repo->readConfigfileinDB(*entry);
        ks::ConfigFile stored = co_await std::move(reading);
        auto merging = merged(address, std::move(stored));
        const ks::ConfigFile result = co_await std::move(merging);
        auto uploading = parts_.configLib.upload(address, result, parts_.timings.mccfg);
        co_await std::move(uploading);
    } catch (...) {
        parts_.logger->info(targetLine(address, ks::errorText(std::current_exception())));
        throw;
    }
    auto pausing = ks::sleepFor(parts_.timings.restorePause, parts_.timings.mccfg.cancel);
    co_await std::move(pausing);
    auto checking = DeviceHttpMethods::isOnline(*entry, parts_.timings.restoreOnlineAttempts, parts_.timings.online);
    if (co_await std::move(checking)) {
        parts_.logger->info(targetLine(address, QStringLiteral("Config restored")));
    } else {
        parts_.logger->warning(targetLine(address, QStringLiteral("Restore config failed")));
    }
}

QCoro::Task<ks::ConfigFile> UpdateRun::merged(QHostAddress address, ks::ConfigFile stored) {
    auto dumping = parts_.configLib.dump(address, parts_.timings.mccfg);
    const ks::ConfigFile current = co_await std::move(dumping);
    if (current.info().revision().value == stored.info().revision().value) {
        parts_.logger->info(targetLine(address, QStringLiteral("Skip conversion of the cfg file")));
        co_return stored;
    }
    auto loading = parts_.converter->loadConverter(current.info());
    co_await std::move(loading);
    parts_.logger->info(targetLine(address, QStringLiteral("Convert configuration file")));
    auto converting = parts_.converter->convert(stored, current);
    co_return co_await std::move(converting);
}

QCoro::Task<> UpdateRun::nameFallback(QHostAddress address) {
    const DeviceDBPtr entry = listed(address);
    if (!entry) {
        throw ks::Exception(QStringLiteral("Unknown Error: Device should be in list"));
    }
    if (entry->name.isEmpty()) {
        co_return;
    }
    const QString name = entry->name;
    parts_.logger->info(QStringLiteral("Persist name: ") + name + QStringLiteral(" on target at: ") +
                        address.toString());
    try {
        auto naming = DeviceHttpMethods::setDeviceName(*entry, name, parts_.timings.rename);
        co_await std::move(naming);
    } catch (...) {
        parts_.logger->severe(ks::errorText(std::current_exception()));
    }
}

DeviceDBPtr UpdateRun::listed(const QHostAddress &address) const {
    for (const DeviceDBPtr &device : parts_.deviceList->state()) {
        if (device->ip == address) {
            return device;
        }
    }
    return nullptr;
}

QCoro::Task<> UpdateRun::finish(std::vector<DeviceDBPtr> targets) {
    QStringList outcomes;
    int failures = 0;
    for (const DeviceDBPtr &target : targets) {
        const ks::Completer<> completion = completions_.value(target->ip);
        try {
            co_await completion;
            outcomes.append(target->ip.toString() + QStringLiteral(": done"));
        } catch (...) {
            outcomes.append(target->ip.toString() + QStringLiteral(": ") + ks::errorText(std::current_exception()));
            ++failures;
        }
    }
    if (failures > 0) {
        throw UpdateRunError(outcomes, failures);
    }
}

} // namespace tidewell
