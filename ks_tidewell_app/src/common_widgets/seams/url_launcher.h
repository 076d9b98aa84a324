#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

#include <QUrl>

#include <memory>

namespace tidewell {

// Opens web addresses in the system browser.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool canOpen(const QUrl &url) = 0;
    // Whether the browser took the address.
    virtual bool open(const QUrl &url) = 0;
};

// The launcher the screens use: the desktop's browser unless set (tests record the calls).
using UrlLauncherHolder = StateNotifier<std::shared_ptr<UrlLauncher>>;

// Kept for the whole run.
extern const Provider<UrlLauncherHolder> urlLauncherProvider;

} // namespace tidewell
