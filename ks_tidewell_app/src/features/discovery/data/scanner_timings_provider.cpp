/*
 * Provides, for the whole run, one holder of scanner timings that starts from the scanner's
 * default ScannerTimings.
 */
#include "ks_tidewell_app/src/features/discovery/data/scanner_timings_provider.h"

namespace tidewell {

const Provider<ScannerTimingsHolder> scannerTimingsProvider{
    QStringLiteral("scannerTimingsProvider"), ProviderLifetime::keptForRun,
    [](ProviderRef &) { return std::make_shared<ScannerTimingsHolder>(ks::ScannerTimings()); }};

} // namespace tidewell
