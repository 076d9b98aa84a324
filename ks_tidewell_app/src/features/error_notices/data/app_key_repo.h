#pragma once

#include "ks_tidewell_app/src/features/error_notices/data/navigator_key.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include <memory>

namespace tidewell {

// Holds the application's navigator key, made once and never replaced.
class AppKeyRepo {
public:
    const std::shared_ptr<NavigatorKey> &key() const { return key_; }

private:
    std::shared_ptr<NavigatorKey> key_ = std::make_shared<NavigatorKey>();
};

// Kept for the whole run, so every read gives the same key.
extern const Provider<AppKeyRepo> appKeyRepoProvider;

} // namespace tidewell
