#pragma once

#include "ks_tidewell_app/src/utils/controllers/action_controller.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include <QCoro/QCoroTask>

namespace tidewell {

// Starts a new scan or a refresh of the selected schools; the home screen locks its tab bar while
// it is loading. Each operation writes an INFO line before and after its work.
class DiscoveryController : public ActionController {
public:
    explicit DiscoveryController(ProviderContainer &container)
        : ActionController(container, QStringLiteral("discoveryController")) {}

    QCoro::Task<> scan();
    QCoro::Task<> rescan();
};

// Released when nothing watches it.
extern const Provider<DiscoveryController> discoveryControllerProvider;

} // namespace tidewell
