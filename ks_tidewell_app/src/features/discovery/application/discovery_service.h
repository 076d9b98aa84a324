#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/domain/isentry_span.h"
#include "ks_tidewell_app/src/features/schools/domain/school.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tidewell {

class ProviderContainer;

// The crash-report span open now, or null.
using CurrentSpan = std::function<std::shared_ptr<ISentrySpan>()>;

struct DiscoveryServiceOptions {
    // Where "export.csv" is written; empty: the user's documents folder.
    QString documentsFolder;
    // Empty: the process-wide crash-report client's current span.
    CurrentSpan currentSpan;
};

// The technician's actions on the selected schools: a new scan, a refresh of the known devices,
// and the CSV export of the device list. Reads the device repository afresh at each step.
class DiscoveryService {
public:
    static inline const QString kExportFileName = QStringLiteral("export.csv");

    // The container must outlive the operations.
    explicit DiscoveryService(ProviderContainer &container);
    DiscoveryService(ProviderContainer &container, DiscoveryServiceOptions options);

    // The stored schools that take part in scans, in the store's order.
    QCoro::Task<std::vector<SchoolPtr>> selectedSchools() const;
    // Clears every selected school (its devices leave the selection, the list and the store),
    // then sweeps each school's range in turn. The first failure ends it.
    QCoro::Task<> scan() const;
    // Sweeps the stored devices of the selected schools again.
    QCoro::Task<> rescan() const;
    // Writes every listed device, hidden or not, to "export.csv" in UTF-8, replacing an earlier
    // file; gives the file's path. Fails with the file system's error.
    QCoro::Task<QString> exportData() const;

private:
    ProviderContainer &container_;
    DiscoveryServiceOptions options_;
};

// A new service whenever it is made; released when unwatched.
extern const Provider<DiscoveryService> discoveryServiceProvider;

} // namespace tidewell
