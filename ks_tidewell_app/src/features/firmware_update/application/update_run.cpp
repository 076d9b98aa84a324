/*
 * Runs one firmware update over the selected devices in phases. execute copies each target record,
 * makes one completer per address and awaits every backup. It then splits the backed-up targets
 * with dealTargets, starts one loader job per group, and lets finish await every completer. Loader
 * events update the device list and the channels. A running status starts a detached restore chain
 * that uploads the stored configuration (converted if the revision changed), falls back to sending
 * the name, and refreshes the device. Each path that ends a target settles its completer, and
 * finish collects every error into one UpdateRunError.
 */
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

#include <QDateTime>

#include <optional>

namespace tidewell {

namespace {

using Step = ks::MicrochipUpdateStep;

// Gives text of the form "Target: <address>, <text>" for the log.
QString targetLine(const QHostAddress &address, const QString &text) {
    return QStringLiteral("Target: ") + address.toString() + QStringLiteral(", ") + text;
}

// Returns false when the state holds something other than a step, so such states never count as
// failure or running.
bool isStep(const ks::UpdateStatus &status, Step step) {
    const auto *network = std::get_if<Step>(&status.state());
    return network && *network == step;
}

// With a stored date, the message names it in ISO form, so the log shows which saved configuration
// will come back.
QString offlineAtBackup(const std::optional<QDateTime> &stored) {
    if (!stored) {
        return QStringLiteral("Not online for a backup, and no configuration is stored");
    }
    return QStringLiteral("Not online for a backup, restoring the configuration stored on ") +
           stored->toString(Qt::ISODate);
}

// Holds the run until the chain ends, so a detached restore chain keeps the run, its completers
// and its parts alive even after execute has returned.
QCoro::Task<> chainOf(std::shared_ptr<UpdateRun> run, QCoro::Task<> chain) {
    co_await std::move(chain);
    run.reset();
}

} // namespace

QCoro::Task<> UpdateRun::execute(std::vector<DeviceDBPtr> targets,
                                 std::vector<std::shared_ptr<const ks::MicrochipLoader>> loaders) {
    // Keeps the run alive for the whole coroutine, even if the caller drops its pointer.
    const auto self = shared_from_this();
    // Copies: a scan may replace or drop the listed entries while the run goes on.
    std::vector<DeviceDBPtr> records;
    records.reserve(targets.size());
    for (const DeviceDBPtr &target : targets) {
        records.push_back(std::make_shared<DeviceDB>(*target));
        // The hashes are keyed by address, so two targets at one address would share one record
        // entry and one completer.
        records_.insert(target->ip, records.back());
        completions_.insert(target->ip, ks::Completer<>());
    }
    std::vector<QCoro::Task<bool>> backups;
    backups.reserve(records.size());
    for (const DeviceDBPtr &record : records) {
        // Every backup task is created before the first one is awaited; awaiting them by index
        // keeps updated in selection order.
        backups.push_back(backup(record));
    }
    std::vector<DeviceDBPtr> updated;
    for (std::size_t i = 0; i < backups.size(); ++i) {
        // A false result means leaveOut has already failed that target's completer.
        if (co_await std::move(backups[i])) {
            updated.push_back(records[i]);
        }
    }
    // Targets that were left out get no loader, but their completers are already settled, so
    // finish still reports them.
    startLoaders(dealTargets(updated, static_cast<int>(loaders.size())), loaders);
    auto finishing = finish(std::move(records));
    co_await std::move(finishing);
}

QCoro::Task<bool> UpdateRun::backup(DeviceDBPtr record) {
    const auto self = shared_from_this();
    // An offline device is still updated: only a note about its stored file is logged, and its
    // completer waits for the loader.
    auto checking = DeviceHttpMethods::isOnline(*record, parts_.timings.backupOnlineAttempts, parts_.timings.online);
    if (!co_await std::move(checking)) {
        auto announcing = announceStoredFile(record);
        co_await std::move(announcing);
        co_return true;
    }
    std::optional<ks::ConfigInfo> info;
    try {
        auto dumping = parts_.configLib.dump(record->ip, parts_.timings.mccfg);
        const ks::ConfigFile file = co_await std::move(dumping);
        info.emplace(file.info());
        const std::shared_ptr<ConfigFileDB> stored = ConfigFileDB::fromFile(file);
        // The stored record takes its MAC from the selection's copy, because the later restore and
        // storedDate look it up by that MAC.
        stored->mac = record->mac;
        auto storing = parts_.repo->storeConfigfile(stored);
        co_await std::move(storing);
    } catch (...) {
        // Updated anyway, it would lose its settings or get an older file over them.
        leaveOut(*record, ks::errorText(std::current_exception()));
        co_return false;
    }
    // A failure to load the converter is only logged: the backup is already stored, so the target
    // still goes on to the update.
    try {
        auto loading = parts_.converter->loadConverter(*info);
        co_await std::move(loading);
    } catch (...) {
        parts_.logger->info(ks::errorText(std::current_exception()));
    }
    co_return true;
}

QCoro::Task<> UpdateRun::announceStoredFile(DeviceDBPtr record) {
    // Errors of the date lookup are logged instead of raised, so an offline target is never left
    // out because of them.
    try {
        auto dating = parts_.repo->storedDate(record->mac);
        const std::optional<QDateTime> date = co_await std::move(dating);
        parts_.logger->info(targetLine(record->ip, offlineAtBackup(date)));
    } catch (...) {
        parts_.logger->info(targetLine(record->ip, ks::errorText(std::current_exception())));
    }
}

void UpdateRun::leaveOut(const DeviceDB &record, const QString &error) {
    const QString text =
        QStringLiteral("Configuration backup of ") + record.ip.toString() + QStringLiteral(" failed: ") + error;
    parts_.logger->warning(text);
    // The completer fails with the backup error, so finish reports this target as failed even
    // though no loader ran for it.
    completions_.value(record.ip).completeError(std::make_exception_ptr(ks::Exception(text)));
    parts_.deviceList->setUpdateStateOf(record, ks::UpdateStatus(record.ip.toString(), std::nullopt, Step::failure));
}

void UpdateRun::startLoaders(const std::vector<std::vector<DeviceDBPtr>> &groups,
                             const std::vector<std::shared_ptr<const ks::MicrochipLoader>> &loaders) {
    // groups[i] goes to loaders[i], which relies on dealTargets giving no more groups than there
    // are loaders.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        QStringList addresses;
        for (const DeviceDBPtr &target : groups[i]) {
            addresses.append(target->ip.toString());
        }
        jobs_.push_back(loaders[i]->update(addresses));
        // The group is copied because the done callback outlives this iteration.
        const std::vector<DeviceDBPtr> group = groups[i];
        // A stream error is only logged; the done callback settles the group's targets for which
        // the stream ended without an outcome.
        subscriptions_.push_back(jobs_.back().events().listen(
            [this](const ks::LoaderEvent &event) { onEvent(event); },
            [this](const std::exception_ptr &error) { parts_.logger->info(ks::errorText(error)); },
            [this, group] { settleLeftovers(group); }));
    }
    // The jobs start only after every listener is attached, so no early event goes unheard.
    for (ks::UpdateJob &job : jobs_) {
        job.start();
    }
}

void UpdateRun::onEvent(const ks::LoaderEvent &event) {
    const QHostAddress address(ks::targetOf(event));
    // Progress goes to the channel only; a status also updates the row and may end the target or
    // start its restore.
    if (const auto *progress = std::get_if<ks::MicrochipUpdateProgress>(&event)) {
        parts_.channels->publish(address, *progress);
        return;
    }
    const auto &status = std::get<ks::UpdateStatus>(event);
    show(address, status);
    parts_.channels->publish(address, status);
    onOutcome(address, status);
}

void UpdateRun::onOutcome(const QHostAddress &address, const ks::UpdateStatus &status) {
    // A failure or a connection timeout ends the target with kFwuFailed, and the row shows that
    // step.
    if (isStep(status, Step::failure) || isStep(status, Step::connectionTimeout)) {
        fail(address, status.target(), std::get<Step>(status.state()));
    } else if (isStep(status, Step::running) && records_.contains(address) && !restoring_.contains(address)) {
        restoring_.insert(address);
        ks::Logger *logger = parts_.logger;
        // The chain is detached, so events keep flowing while it awaits; any error escaping the
        // chain is logged as severe.
        ks::runDetached(chainOf(shared_from_this(), restoreChain(records_.value(address), status.target())),
                        [logger](const QString &error) { logger->severe(error); });
    }
}

void UpdateRun::settleLeftovers(const std::vector<DeviceDBPtr> &group) {
    for (const DeviceDBPtr &target : group) {
        // Targets already in a restore are left to their chain, and targets that have settled keep
        // their outcome.
        if (!restoring_.contains(target->ip) && !completions_.value(target->ip).isCompleted()) {
            parts_.logger->info(targetLine(target->ip, QStringLiteral("Update ended without an outcome")));
            // The address text stands in as the target name, because no status supplies one here.
            fail(target->ip, target->ip.toString(), Step::failure);
        }
    }
}

void UpdateRun::fail(const QHostAddress &address, const QString &target, Step step) {
    completions_.value(address).completeError(std::make_exception_ptr(ks::Exception(kFwuFailed)));
    show(address, ks::UpdateStatus(target, std::nullopt, step));
}

void UpdateRun::show(const QHostAddress &address, const ks::UpdateStatus &status) {
    if (const DeviceDBPtr record = records_.value(address)) {
        parts_.deviceList->setUpdateStateOf(*record, status);
    }
}

QCoro::Task<> UpdateRun::restoreChain(DeviceDBPtr record, QString target) {
    const QHostAddress address = record->ip;
    // The row shows the configuration step while the restore runs.
    show(address, ks::UpdateStatus(target, std::nullopt, Step::configuration));
    std::optional<QString> notRestored;
    try {
        auto restoring = restore(record);
        co_await std::move(restoring);
    } catch (...) {
        notRestored = QStringLiteral("Configuration of ") + address.toString() + QStringLiteral(" not restored: ") +
                      ks::errorText(std::current_exception());
        parts_.logger->warning(*notRestored);
    }
    bool failed = false;
    // The listed name is sent only when the restore failed.
    if (notRestored) {
        try {
            auto naming = nameFallback(record);
            co_await std::move(naming);
        } catch (...) {
            parts_.logger->info(targetLine(address, ks::errorText(std::current_exception())));
            failed = true;
        }
    }
    // The refresh is skipped once the name fallback has failed.
    if (!failed) {
        try {
            auto refreshing = parts_.refresher->refreshDevice(address);
            co_await std::move(refreshing);
        } catch (...) {
            parts_.logger->info(targetLine(address, ks::errorText(std::current_exception())));
            failed = true;
        }
    }
    // The row shows failure only when naming or the refresh failed; a failed restore alone leaves
    // the row as it is.
    if (failed) {
        show(address, ks::UpdateStatus(target, std::nullopt, Step::failure));
    }
    // The completer fails only for a failed restore. A refresh that fails after a good restore
    // marks the row failed but still completes the completer.
    if (notRestored) {
        completions_.value(address).completeError(std::make_exception_ptr(ks::Exception(*notRestored)));
    } else {
        completions_.value(address).complete();
    }
}

QCoro::Task<> UpdateRun::restore(DeviceDBPtr record) {
    const QHostAddress address = record->ip;
    try {
        // The stored file is looked up by the record's MAC.
        auto reading = parts_.repo->readConfigfileinDB(*record);
        ks::ConfigFile stored = co_await std::move(reading);
        auto merging = merged(address, std::move(stored));
        const ks::ConfigFile result = co_await std::move(merging);
        auto uploading = parts_.configLib.upload(address, result, parts_.timings.mccfg);
        co_await std::move(uploading);
    } catch (...) {
        // The error is logged with the address and then rethrown, so restoreChain takes its
        // fallback path.
        parts_.logger->info(targetLine(address, ks::errorText(std::current_exception())));
        throw;
    }
    // The pause uses the same cancel setting as the mccfg calls.
    auto pausing = ks::sleepFor(parts_.timings.restorePause, parts_.timings.mccfg.cancel);
    co_await std::move(pausing);
    auto checking = DeviceHttpMethods::isOnline(*record, parts_.timings.restoreOnlineAttempts, parts_.timings.online);
    // A device that does not come back online is only logged; the restore still counts as done.
    if (co_await std::move(checking)) {
        parts_.logger->info(targetLine(address, QStringLiteral("Config restored")));
    } else {
        parts_.logger->warning(targetLine(address, QStringLiteral("Restore config failed")));
    }
}

QCoro::Task<ks::ConfigFile> UpdateRun::merged(QHostAddress address, ks::ConfigFile stored) {
    auto dumping = parts_.configLib.dump(address, parts_.timings.mccfg);
    const ks::ConfigFile current = co_await std::move(dumping);
    // With equal revisions, the stored file is uploaded as it is. Otherwise the converter is
    // loaded for the device's current info and turns the stored file into the current one's form.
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

QCoro::Task<> UpdateRun::nameFallback(DeviceDBPtr record) {
    // Without a MAC the fallback fails, and restoreChain then marks the row as failed.
    if (record->mac.isEmpty()) {
        throw ks::Exception(kNotInList);
    }
    // Sent to the updated address, with the name the table shows now if the device is still listed.
    DeviceDB device = *record;
    // The name comes from the current listing if the device is still listed, otherwise from the
    // selection's copy.
    if (const DeviceDBPtr entry = parts_.deviceList->entryOf(*record)) {
        device.name = entry->name;
    }
    // When there is no name to send, the fallback counts as succeeded.
    if (device.name.isEmpty()) {
        co_return;
    }
    const QString name = device.name;
    parts_.logger->info(QStringLiteral("Persist name: ") + name + QStringLiteral(" on target at: ") +
                        device.ip.toString());
    try {
        auto naming = DeviceHttpMethods::setDeviceName(device, name, parts_.timings.rename);
        co_await std::move(naming);
    } catch (...) {
        // A rename error is only logged as severe, so the refresh still runs.
        parts_.logger->severe(ks::errorText(std::current_exception()));
    }
}

QCoro::Task<> UpdateRun::finish(std::vector<DeviceDBPtr> records) {
    QStringList outcomes;
    int failures = 0;
    for (const DeviceDBPtr &target : records) {
        // The completers are awaited in record order, which only sets the order of the outcome
        // lines.
        const ks::Completer<> completion = completions_.value(target->ip);
        try {
            co_await completion;
            outcomes.append(target->ip.toString() + QStringLiteral(": done"));
        } catch (...) {
            outcomes.append(target->ip.toString() + QStringLiteral(": ") + ks::errorText(std::current_exception()));
            ++failures;
        }
    }
    // Raised only after every target has settled. For example, 3 targets with one failure raise
    // UpdateRunError with 3 outcome lines and a count of 1.
    if (failures > 0) {
        throw UpdateRunError(outcomes, failures);
    }
}

} // namespace tidewell
