#pragma once

#include "ks_tidewell_app/src/features/error_notices/presentation/snack_bar_host.h"

#include <QPointer>

namespace tidewell {

// The handle through which code without a screen of its own reaches the window. The window
// installs its message area when it opens; until then, and after it closes, there is none.
class NavigatorKey {
public:
    void install(SnackBarHost *messageArea) { messageArea_ = messageArea; }
    // Null while no window is open.
    SnackBarHost *messageArea() const { return messageArea_.data(); }

private:
    QPointer<SnackBarHost> messageArea_;
};

} // namespace tidewell
