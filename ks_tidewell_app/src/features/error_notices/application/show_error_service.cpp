/*
 * Shows an error text as a red snack bar in the window's message area, which it finds through the
 * application's navigator key on each call. When no message area is installed, it throws
 * StateError instead of showing anything.
 */
#include "ks_tidewell_app/src/features/error_notices/application/show_error_service.h"

#include "ks_tidewell_app/src/features/error_notices/data/app_key_repo.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace tidewell {

QCoro::Task<> ShowErrorService::show(QString message) {
    SnackBarHost *messageArea = container_.read(appKeyRepoProvider)->key()->messageArea();
    if (messageArea == nullptr) {
        throw ks::StateError(QStringLiteral("No window to show the message in"));
    }
    // The snack bar joins the host's queue and may wait behind others; the task completes without
    // waiting for it to appear.
    messageArea->show(SnackBar{std::move(message), kBackground, kDisplayTime});
    co_return;
}

const Provider<ShowErrorService> showErrorServiceProvider{
    QStringLiteral("showErrorServiceProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<ShowErrorService>(ref.container()); }};

} // namespace tidewell
