#pragma once

#include "ks_tidewell_app/src/features/schools/domain/school.h"

#include "ks_firmware_loader/src/async/subscription.h"

#include <functional>
#include <memory>
#include <vector>

namespace tidewell {

class ProviderContainer;
class SchoolRepository;

// The stored schools for one screen part: every list the store delivers, for as long as the
// watch lives.
class SchoolsWatch {
public:
    using OnSchools = std::function<void(const std::vector<SchoolPtr> &schools)>;

    // A store that cannot be reached (a window loaded before the store was opened) gives no list;
    // the failure is logged SEVERE on "presentation" and never reaches QML.
    void start(ProviderContainer &container, OnSchools onSchools);

private:
    std::shared_ptr<SchoolRepository> repository_;
    // Ends before the repository goes.
    ks::Subscription subscription_;
};

} // namespace tidewell
