/*
 * Opens addresses with the desktop's handler. canOpen accepts only valid http or https URLs, and
 * open returns whether the platform took the request.
 */
#include "ks_tidewell_app/src/common_widgets/seams/desktop_url_launcher.h"

#include <QDesktopServices>

namespace tidewell {

bool DesktopUrlLauncher::canOpen(const QUrl &url) {
    return url.isValid() && (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https"));
}

bool DesktopUrlLauncher::open(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}

} // namespace tidewell
