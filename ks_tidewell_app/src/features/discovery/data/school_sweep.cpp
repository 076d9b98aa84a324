#include "ks_tidewell_app/src/features/discovery/data/school_sweep.h"

#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/database/domain/school_db.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/data/product_map_repo.h"
#include "ks_tidewell_app/src/features/discovery/data/device_repository_context.h"
#include "ks_tidewell_app/src/features/discovery/data/discovery_progress_channel.h"
#include "ks_tidewell_app/src/features/discovery/data/found_device_merge.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/async/error_text.h"

namespace tidewell {

namespace {

const QString kScanningErrorText = QStringLiteral("Scanning Error");

QString emptyListText(const QString &name) {
    return QStringLiteral("Address list empty, scan of %1 aborted. Try doing a new scan first").arg(name);
}

} // namespace

QCoro::Task<> SchoolSweep::run(std::shared_ptr<DeviceRepositoryContext> context, QList<QHostAddress> addresses,
                               std::shared_ptr<SchoolDB> school) {
    ks::Logger &logger = context->logger();
    if (addresses.isEmpty()) {
        logger.info(QStringLiteral("Address list empty, aborting scan of ") + school->name);
        throw ks::TextError(emptyListText(school->name));
    }
    logger.info(QStringLiteral("Perform scan on school: ") + school->name);
    const std::shared_ptr<ObjectBox> store = objectbox();
    auto creating = ks::KSDeviceScanner::create(context->libraryLogger(), context->scannerTimings());
    std::unique_ptr<ks::KSDeviceScanner> created = co_await std::move(creating);
    std::shared_ptr<ks::KSDeviceScanner> scanner = std::move(created);
    context->setScanner(scanner);
    std::vector<DeviceDBPtr> found;
    auto reading = context->container().read(productMapRepoProvider)->_loadFromAssets();
    const nlohmann::ordered_json productMap = co_await std::move(reading);
    const FoundDeviceMerge merger(productMap, school, store, logger);

    ks::ScanJob job = scanner->scan(addresses);
    ks::Completer<> ended;
    const ks::Subscription listening = job.events().listen(
        [&](const ks::ScannerEvent &event) {
            if (const auto *progress = std::get_if<ks::ScannerProgress>(&event)) {
                DiscoveryProgressChannel::instance().add(DiscoveryProgress::fromScannerProgress(*progress));
            } else {
                merge(*context, merger, *std::get<ks::KSDevicePtr>(event), found, school->schoolId);
            }
        },
        [&](const std::exception_ptr &) {
            logger.info(QStringLiteral("Scanning error"));
            ended.completeError(std::make_exception_ptr(ks::TextError(kScanningErrorText)));
        },
        [&] {
            if (!ended.isCompleted()) {
                logger.info(QStringLiteral("Scanning %1 addresses complete").arg(addresses.size()));
                ended.complete();
            }
        });
    job.start();
    try {
        co_await ended;
    } catch (...) {
        scanner.reset();
        throw;
    }
    scanner.reset();

    logger.info(QStringLiteral("Storing %1 devices to database").arg(found.size()));
    auto storing = store->deviceBox.putMany(std::move(found));
    const std::vector<DeviceDBPtr> stored = co_await std::move(storing);
    context->deviceList().update(stored);
}

void SchoolSweep::merge(DeviceRepositoryContext &context, const FoundDeviceMerge &merge, const ks::KSDevice &device,
                        std::vector<DeviceDBPtr> &found, qint64 schoolId) {
    try {
        const DeviceDBPtr entry = merge.entryFor(device);
        found.push_back(entry);
        context.deviceList().update({entry});
        context.logger().config(QStringLiteral("found %1 devices in school: %2").arg(found.size()).arg(schoolId));
    } catch (...) {
        context.logger().severe(ks::errorText(std::current_exception()));
    }
}

} // namespace tidewell
