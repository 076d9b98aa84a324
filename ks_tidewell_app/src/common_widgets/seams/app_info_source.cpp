/*
 * Defines the provider of the info-source holder, kept for the whole run, which starts out holding
 * an ApplicationAppInfoSource.
 */
#include "ks_tidewell_app/src/common_widgets/seams/app_info_source.h"

#include "ks_tidewell_app/src/common_widgets/seams/application_app_info_source.h"

namespace tidewell {

const Provider<AppInfoSourceHolder> appInfoSourceProvider{
    QStringLiteral("appInfoSourceProvider"), ProviderLifetime::keptForRun, [](ProviderRef &) {
        return std::make_shared<AppInfoSourceHolder>(std::make_shared<ApplicationAppInfoSource>());
    }};

} // namespace tidewell
