#include "ks_tidewell_app/src/features/error_notices/presentation/show_error_controller.h"

#include "ks_tidewell_app/src/features/error_notices/application/show_error_service.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell {

QCoro::Task<> ShowErrorController::show(QString message) {
    // Callers drop their handle at once; the run keeps the controller alive to its end.
    const auto service = container().read(showErrorServiceProvider);
    auto work = [service, message = std::move(message)] { return service->show(message); };
    co_await runWarned(QStringLiteral("show"), std::move(work));
}

const Provider<ShowErrorController> showErrorControllerProvider{
    QStringLiteral("showErrorControllerProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<ShowErrorController>(ref.container()); }};

} // namespace tidewell
