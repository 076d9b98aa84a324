/*
 * Renames the connected microphone. The name service is read from the container, and its set runs
 * through ActionController's runWarned under the action name "set".
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_name_controller.h"

#include "ks_tidewell_app/src/features/mic_update/application/mic_name_service.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell {

QCoro::Task<> MicNameController::set(QString name) {
    const auto service = container().read(micNameServiceProvider);
    // The service pointer and the name are captured by value, so the work holds both until it
    // ends.
    auto work = [service, name = std::move(name)] { return service->set(name); };
    co_await runWarned(QStringLiteral("set"), std::move(work));
}

const Provider<MicNameController> micNameControllerProvider{
    QStringLiteral("micNameControllerProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<MicNameController>(ref.container()); }};

} // namespace tidewell
