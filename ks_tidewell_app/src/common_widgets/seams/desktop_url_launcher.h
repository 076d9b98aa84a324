#pragma once

#include "ks_tidewell_app/src/common_widgets/seams/url_launcher.h"

namespace tidewell {

// QDesktopServices; only http and https addresses are offered to it.
class DesktopUrlLauncher : public UrlLauncher {
public:
    bool canOpen(const QUrl &url) override;
    bool open(const QUrl &url) override;
};

} // namespace tidewell
