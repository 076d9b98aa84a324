/*
 * Holds the last tapped school for the whole run, starting from a null school so the add form
 * opens empty.
 */
#include "ks_tidewell_app/src/features/discovery/presentation/school_tapped_provider.h"

namespace tidewell {

const Provider<SchoolTapped> schoolTappedProvider{QStringLiteral("schoolTappedProvider"),
                                                  ProviderLifetime::keptForRun,
                                                  [](ProviderRef &) { return std::make_shared<SchoolTapped>(nullptr); }};

} // namespace tidewell
