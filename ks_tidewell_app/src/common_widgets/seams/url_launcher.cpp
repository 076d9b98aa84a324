/*
 * Defines the URL launcher provider, whose holder starts with the desktop launcher and keeps it
 * for the run unless another launcher is set.
 */
#include "ks_tidewell_app/src/common_widgets/seams/url_launcher.h"

#include "ks_tidewell_app/src/common_widgets/seams/desktop_url_launcher.h"

namespace tidewell {

const Provider<UrlLauncherHolder> urlLauncherProvider{
    QStringLiteral("urlLauncherProvider"), ProviderLifetime::keptForRun, [](ProviderRef &) {
        return std::make_shared<UrlLauncherHolder>(std::make_shared<DesktopUrlLauncher>());
    }};

} // namespace tidewell
