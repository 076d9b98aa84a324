/*
 * Opens a link through the launcher held by the URL launcher provider and fails with a TextError
 * when that is not possible.
 */
#include "ks_tidewell_app/src/features/device_list/presentation/browser_link.h"

#include "ks_tidewell_app/src/common_widgets/seams/url_launcher.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace tidewell {

QCoro::Task<> openInBrowser(ProviderContainer &container, QUrl url) {
    const std::shared_ptr<UrlLauncher> launcher = container.read(urlLauncherProvider)->state();
    // open is tried only when canOpen agrees; a refusal from either gives the same error.
    if (!launcher->canOpen(url) || !launcher->open(url)) {
        throw ks::TextError(QStringLiteral("Could not launch ") + url.toString());
    }
    co_return;
}

} // namespace tidewell
