/*
 * Runs one sweep of a school in three awaited steps. First it creates the scanner and reads the
 * product map and the school's stored devices. Then it scans, feeding each event through onEvent,
 * onError or onDone. Last it stores the new or changed devices in one put. The Completer ended_
 * links the callback-driven scan to the coroutine: the stream's error or done callback settles it,
 * and scan() waits on it. The found and changed vectors fill during the scan and are read only by
 * storeFound.
 */
#include "ks_tidewell_app/src/features/discovery/data/school_sweep.h"

#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/database/data/objectbox_model.h"
#include "ks_tidewell_app/src/features/database/domain/school_db.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/data/product_map_repo.h"
#include "ks_tidewell_app/src/features/discovery/data/device_repository_context.h"
#include "ks_tidewell_app/src/features/discovery/data/discovery_progress_channel.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/error_text.h"

namespace tidewell {

namespace {

const QString kScanningErrorText = QStringLiteral("Scanning Error");

QString emptyListText(const QString &name) {
    return QStringLiteral("Address list empty, scan of %1 aborted. Try doing a new scan first").arg(name);
}

} // namespace

// The sweep lives on this coroutine's frame, so the callbacks that capture its this pointer stay
// valid until the sweep's task has finished.
QCoro::Task<> SchoolSweep::run(std::shared_ptr<DeviceRepositoryContext> context, QList<QHostAddress> addresses,
                               std::shared_ptr<SchoolDB> school) {
    SchoolSweep sweep(std::move(context), std::move(addresses), std::move(school));
    auto sweeping = sweep.sweep();
    co_await std::move(sweeping);
}

SchoolSweep::SchoolSweep(std::shared_ptr<DeviceRepositoryContext> context, QList<QHostAddress> addresses,
                         std::shared_ptr<SchoolDB> school)
    : context_(std::move(context)), addresses_(std::move(addresses)), school_(std::move(school)) {}

ks::Logger &SchoolSweep::logger() const { return context_->logger(); }

QCoro::Task<> SchoolSweep::sweep() {
    // The check comes before the scanner is created, so an empty list costs no scanner and no
    // store read.
    if (addresses_.isEmpty()) {
        logger().info(QStringLiteral("Address list empty, aborting scan of ") + school_->name);
        throw ks::TextError(emptyListText(school_->name));
    }
    logger().info(QStringLiteral("Perform scan on school: ") + school_->name);
    // The order matters because merge() uses merger_, which prepare builds, and storeFound writes
    // what scan collected.
    auto preparing = prepare();
    co_await std::move(preparing);
    auto scanning = scan();
    co_await std::move(scanning);
    auto storing = storeFound();
    co_await std::move(storing);
}

// The scanner, then the product map and the school's stored devices, read once for the whole sweep.
QCoro::Task<> SchoolSweep::prepare() {
    store_ = objectbox();
    auto creating = ks::KSDeviceScanner::create(context_->libraryLogger(), context_->scannerTimings());
    std::unique_ptr<ks::KSDeviceScanner> created = co_await std::move(creating);
    scanner_ = std::move(created);
    // The same scanner is also handed to the context, so code holding the context can reach it
    // while this sweep runs.
    context_->setScanner(scanner_);
    auto reading = context_->container().read(productMapRepoProvider)->_loadFromAssets();
    const nlohmann::ordered_json productMap = co_await std::move(reading);
    // The school's stored devices, read once: each found device is matched without a query.
    auto loading = store_->deviceBox.linked(DeviceDB_::schoolId, school_->schoolId);
    std::vector<DeviceDBPtr> stored = co_await std::move(loading);
    // Built only once all three reads have succeeded; a failure in any of them ends the sweep
    // before an address is queried.
    merger_.emplace(productMap, school_, SchoolDevicesByMac(std::move(stored)), logger());
}

QCoro::Task<> SchoolSweep::scan() {
    ks::ScanJob job = scanner_->scan(addresses_);
    // The subscription is held for the length of the wait; it is registered before start() so that
    // no early event is missed.
    const ks::Subscription listening =
        job.events().listen([this](const ks::ScannerEvent &event) { onEvent(event); },
                            [this](const std::exception_ptr &) { onError(); }, [this] { onDone(); });
    job.start();
    try {
        // Resumes once onDone completes ended_, or rethrows the "Scanning Error" that onError set.
        co_await ended_;
    } catch (...) {
        // The scanner is dropped on both the failing and the finishing path, so it never outlives
        // the scan.
        scanner_.reset();
        throw;
    }
    scanner_.reset();
}

QCoro::Task<> SchoolSweep::storeFound() {
    logger().info(QStringLiteral("Storing %1 devices to database").arg(found_.size()));
    // What the store already holds as found is not written again; the put gives the new
    // devices their ids in place.
    if (!changed_.empty()) {
        auto storing = store_->deviceBox.putMany(std::move(changed_));
        co_await std::move(storing);
    }
    // The whole found list is sent again after the put, so the entries the put just gave ids are
    // shown with them.
    context_->deviceList().update(found_);
}

void SchoolSweep::onEvent(const ks::ScannerEvent &event) {
    // Each event is either a progress record, which goes to the shared channel, or a found device.
    if (const auto *progress = std::get_if<ks::ScannerProgress>(&event)) {
        DiscoveryProgressChannel::instance().add(DiscoveryProgress::fromScannerProgress(*progress));
    } else {
        merge(*std::get<ks::KSDevicePtr>(event));
    }
}

void SchoolSweep::onError() {
    logger().info(QStringLiteral("Scanning error"));
    // Settling the wait with an error means storeFound never runs, so nothing from a failed scan
    // is stored.
    ended_.completeError(std::make_exception_ptr(ks::TextError(kScanningErrorText)));
}

// After an error the stream also ends; the error settled the sweep already.
void SchoolSweep::onDone() {
    if (!ended_.isCompleted()) {
        logger().info(QStringLiteral("Scanning %1 addresses complete").arg(addresses_.size()));
        ended_.complete();
    }
}

void SchoolSweep::merge(const ks::KSDevice &device) {
    try {
        // The device is added to changed_ only when the merge marks it new or different from the
        // stored one, which keeps the final put small.
        const FoundDevice found = merger_->entryFor(device);
        found_.push_back(found.entry);
        if (found.changed) {
            changed_.push_back(found.entry);
        }
        // Each device is pushed to the list as it arrives, so the table fills during the scan and
        // does not wait for the put.
        context_->deviceList().update({found.entry});
        logger().config(QStringLiteral("found %1 devices in school: %2").arg(found_.size()).arg(school_->schoolId));
    } catch (...) {
        logger().severe(ks::errorText(std::current_exception()));
    }
}

} // namespace tidewell
