/*
 * Defines the screen timings provider, whose holder starts from the default timings until another
 * value is set.
 */
#include "ks_tidewell_app/src/common_widgets/seams/screen_timings.h"

namespace tidewell {

const Provider<ScreenTimingsHolder> screenTimingsProvider{
    QStringLiteral("screenTimingsProvider"), ProviderLifetime::keptForRun,
    [](ProviderRef &) { return std::make_shared<ScreenTimingsHolder>(ScreenTimings()); }};

} // namespace tidewell
