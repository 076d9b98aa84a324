/*
 * Shows a message through the SnackBarHost held by the app key, with the display time taken from
 * the screen-timings holder. Without an installed message area, the call does nothing.
 */
#include "ks_tidewell_app/src/common_widgets/screen_snack_bar.h"

#include "ks_tidewell_app/src/common_widgets/seams/screen_timings.h"
#include "ks_tidewell_app/src/features/error_notices/data/app_key_repo.h"
#include "ks_tidewell_app/src/features/error_notices/presentation/snack_bar_host.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell {

void showScreenSnackBar(ProviderContainer &container, const QString &message) {
    SnackBarHost *messageArea = container.read(appKeyRepoProvider)->key()->messageArea();
    // Null while no message area has been installed in the key.
    if (messageArea == nullptr) {
        return;
    }
    SnackBar snackBar;
    snackBar.message = message;
    snackBar.displayTime = container.read(screenTimingsProvider)->state().snackBarTime;
    messageArea->show(std::move(snackBar));
}

} // namespace tidewell
