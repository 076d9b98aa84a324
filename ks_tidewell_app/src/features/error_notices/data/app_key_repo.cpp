/*
 * Provides one AppKeyRepo for the whole run, so every reader shares the single navigator key into
 * which the window installs its message area.
 */
#include "ks_tidewell_app/src/features/error_notices/data/app_key_repo.h"

namespace tidewell {

const Provider<AppKeyRepo> appKeyRepoProvider{QStringLiteral("appKeyRepoProvider"), ProviderLifetime::keptForRun,
                                              [](ProviderRef &) { return std::make_shared<AppKeyRepo>(); }};

} // namespace tidewell
