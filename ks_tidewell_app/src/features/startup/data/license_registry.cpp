/*
 * Keeps the process-wide list of licence collectors and flattens their entries into one list on
 * demand.
 */
#include "ks_tidewell_app/src/features/startup/data/license_registry.h"

namespace tidewell {

LicenseRegistry &LicenseRegistry::instance() {
    // A function-local static, made on first use.
    static LicenseRegistry registry;
    return registry;
}

void LicenseRegistry::addLicense(LicenseCollector collector) { collectors_.push_back(std::move(collector)); }

std::vector<LicenseEntry> LicenseRegistry::licenses() const {
    std::vector<LicenseEntry> entries;
    for (const LicenseCollector &collect : collectors_) {
        // Each collector runs again on every call, with no caching. Its entries are moved out of
        // its result in the order it gives them.
        for (LicenseEntry &entry : collect()) {
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

} // namespace tidewell
