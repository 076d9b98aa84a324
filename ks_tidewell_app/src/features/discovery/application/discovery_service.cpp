/*
 * Implements the discovery actions as free coroutines over a provider container. Each one fetches
 * the selected schools from the school repository and then hands the work to the device
 * repository, read fresh from the container. When a crash-report span is current, the steps run
 * inside child spans of it. The service object only holds the container and options and forwards
 * each public call to one of these coroutines. Export builds CSV text from the device list state
 * and writes it through QSaveFile.
 */
#include "ks_tidewell_app/src/features/discovery/application/discovery_service.h"

#include "ks_tidewell_app/src/features/crash_reporting/application/crash_reporter.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_service.h"
#include "ks_tidewell_app/src/features/discovery/data/ks_device_repository.h"
#include "ks_tidewell_app/src/features/discovery/domain/device_list_csv.h"
#include "ks_tidewell_app/src/features/schools/data/school_repository.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/scanner/ipgen.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace tidewell {

namespace {

// Span operation and descriptions; per-school spans get the school name and the scan span gets the
// school count.
const QString kSpanOperation = QStringLiteral("discoveryService");
const QString kClearSchoolSpan = QStringLiteral("Clear school");
const QString kScanSchoolSpan = QStringLiteral("Scan school");
const QString kRefreshSchoolsSpan = QStringLiteral("Refresh schools");
const QString kSchoolCountsKey = QStringLiteral("schoolCounts");
const QString kSchoolNameKey = QStringLiteral("school.name");

// Default for options.currentSpan, asking the process-wide crash-report client on each call.
std::shared_ptr<ISentrySpan> crashReportSpan() { return CrashReporter::client()->currentSpan(); }

// A child of the span with the school's name, or null without a span.
std::shared_ptr<ISentrySpan> schoolSpan(const std::shared_ptr<ISentrySpan> &span, const QString &description,
                                        const School &school) {
    if (!span) {
        return nullptr;
    }
    std::shared_ptr<ISentrySpan> child = span->startChild(kSpanOperation, description);
    child->setData(kSchoolNameKey, school.name);
    return child;
}

void finish(const std::shared_ptr<ISentrySpan> &span) {
    if (span) {
        span->finish();
    }
}

// Fetches every stored school and drops the unselected ones, keeping the repository's order; the
// result is empty when none is selected.
QCoro::Task<std::vector<SchoolPtr>> fetchSelected(ProviderContainer &container) {
    auto fetching = container.read(schoolRepositoryProvider)->fetchSchools();
    std::vector<SchoolPtr> schools = co_await std::move(fetching);
    std::erase_if(schools, [](const SchoolPtr &school) { return !school->isSelected; });
    co_return schools;
}

// The device list service call runs at once; only the repository clear is awaited.
QCoro::Task<> clearSchool(ProviderContainer &container, const School &school) {
    container.read(deviceListServiceProvider)->clearSelected(school);
    auto clearing = container.read(deviceRepositoryProvider)->clearSchool(school.id);
    co_await std::move(clearing);
}

// The generator gets the range ends as text, and its whole address list goes to one repository
// scan tagged with the school id.
QCoro::Task<> sweepSchool(ProviderContainer &container, const School &school) {
    const ks::IPGenerator range(school.startAddress.toString(), school.endAddress.toString());
    auto scanning = container.read(deviceRepositoryProvider)->scanSchool(range.ipList(), school.id);
    co_await std::move(scanning);
}

// A failed step ends the scan and leaves its span open.
QCoro::Task<> scanSelected(ProviderContainer &container, CurrentSpan currentSpan) {
    auto fetching = fetchSelected(container);
    const std::vector<SchoolPtr> schools = co_await std::move(fetching);
    const std::shared_ptr<ISentrySpan> span = currentSpan();
    if (span) {
        span->setData(kSchoolCountsKey, int(schools.size()));
    }
    // Every school is cleared before the first sweep starts: with schools A and B the order is
    // clear A, clear B, sweep A, sweep B.
    for (const SchoolPtr &school : schools) {
        const std::shared_ptr<ISentrySpan> child = schoolSpan(span, kClearSchoolSpan, *school);
        auto clearing = clearSchool(container, *school);
        co_await std::move(clearing);
        finish(child);
    }
    for (const SchoolPtr &school : schools) {
        const std::shared_ptr<ISentrySpan> child = schoolSpan(span, kScanSchoolSpan, *school);
        auto sweeping = sweepSchool(container, *school);
        co_await std::move(sweeping);
        finish(child);
    }
}

// Refreshes all selected schools in one repository call under a single child span; with no current
// span no child is made and finish does nothing.
QCoro::Task<> refreshSelected(ProviderContainer &container, CurrentSpan currentSpan) {
    auto fetching = fetchSelected(container);
    const std::vector<SchoolPtr> schools = co_await std::move(fetching);
    const std::shared_ptr<ISentrySpan> span = currentSpan();
    const std::shared_ptr<ISentrySpan> child = span ? span->startChild(kSpanOperation, kRefreshSchoolsSpan) : nullptr;
    QList<qint64> ids;
    for (const SchoolPtr &school : schools) {
        ids.append(school->id);
    }
    auto refreshing = container.read(deviceRepositoryProvider)->refreshSchools(std::move(ids));
    co_await std::move(refreshing);
    finish(child);
}

// A folder given in the options is used as it is; otherwise the documents location is used, and
// the call fails when Qt reports none.
QString exportFolder(const QString &given) {
    if (!given.isEmpty()) {
        return given;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) {
        throw ks::Exception(QStringLiteral("The documents folder cannot be found"));
    }
    return folder;
}

// QSaveFile replaces the target only on commit, so a failed open, a short write or a failed commit
// leaves any earlier export in place and throws with the file's error text.
void writeFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw ks::Exception(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
}

// Takes the device list state at call time; the returned path is the chosen folder joined with
// export.csv.
QCoro::Task<QString> exportList(ProviderContainer &container, QString documentsFolder) {
    const QString text = DeviceListCsv::text(container.read(deviceListProvider)->state().toVector());
    const QString path = QDir(exportFolder(documentsFolder)).filePath(DiscoveryService::kExportFileName);
    writeFile(path, text.toUtf8());
    co_return path;
}

} // namespace

DiscoveryService::DiscoveryService(ProviderContainer &container) : DiscoveryService(container, {}) {}

// Both constructors leave currentSpan set, so the helpers call it without a null check.
DiscoveryService::DiscoveryService(ProviderContainer &container, DiscoveryServiceOptions options)
    : container_(container), options_(std::move(options)) {
    if (!options_.currentSpan) {
        options_.currentSpan = crashReportSpan;
    }
}

QCoro::Task<std::vector<SchoolPtr>> DiscoveryService::selectedSchools() const { return fetchSelected(container_); }

QCoro::Task<> DiscoveryService::scan() const { return scanSelected(container_, options_.currentSpan); }

QCoro::Task<> DiscoveryService::rescan() const { return refreshSelected(container_, options_.currentSpan); }

QCoro::Task<QString> DiscoveryService::exportData() const { return exportList(container_, options_.documentsFolder); }

const Provider<DiscoveryService> discoveryServiceProvider{
    QStringLiteral("discoveryServiceProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<DiscoveryService>(ref.container()); }};

} // namespace tidewell
