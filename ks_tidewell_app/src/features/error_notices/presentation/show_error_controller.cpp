#include "ks_tidewell_app/src/features/error_notices/presentation/show_error_controller.h"

#include "ks_tidewell_app/src/features/error_notices/application/show_error_service.h"
#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell {

QCoro::Task<> ShowErrorController::show(QString message) {
    // Callers drop their handle at once; the controller must outlive its own work.
    const auto keepAlive = shared_from_this();
    const auto service = container_.read(showErrorServiceProvider);
    auto work = [service, message = std::move(message)] { return service->show(message); };
    co_await guard(std::move(work));
    if (state().hasError()) {
        container_.read(presentationLoggerProvider)
            ->warning(QStringLiteral("showErrorController: show: ") + state().errorText());
    }
}

const Provider<ShowErrorController> showErrorControllerProvider{
    QStringLiteral("showErrorControllerProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<ShowErrorController>(ref.container()); }};

} // namespace tidewell
