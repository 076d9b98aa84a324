#include "ks_tidewell_app/src/features/mic_update/presentation/mic_locator.h"

#include "ks_tidewell_app/src/features/mic_update/presentation/mic_locate_ports.h"
#include "ks_tidewell_app/src/utils/loggers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/mic/mic_ctrl.h"
#include "ks_firmware_loader/src/mic/mic_target.h"

#include <exception>
#include <memory>

namespace tidewell {

namespace {

QCoro::Task<> beepAndTestLeds(ks::MicTarget &target) {
    ks::MicCtrl ctrl(target, libLogger());
    const ks::MicStatusResult beeped = co_await ctrl.beep();
    if (beeped.status) {
        co_await ctrl.ledTest();
    }
}

// One press: the port is busy from its start to its end, and the target it opened is closed
// before the port is free again, whatever happened. The open waits for a port closed just before
// (by a scan) without holding up the window.
QCoro::Task<> locateOn(QString port, std::shared_ptr<MicLocatePorts> busyPorts) {
    busyPorts->add(port);
    std::shared_ptr<ks::MicTarget> target;
    std::exception_ptr refused;
    try {
        target = co_await ks::MicTarget::open(port);
    } catch (...) {
        refused = std::current_exception();
    }
    if (refused) {
        busyPorts->remove(port);
        throw ks::TextError(MicLocator::kFailurePrefix + ks::errorText(refused));
    }
    std::exception_ptr failure;
    try {
        co_await beepAndTestLeds(*target);
    } catch (...) {
        failure = std::current_exception();
    }
    target->close();
    busyPorts->remove(port);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace

void MicLocator::watch(ProviderContainer &container) {
    keep(container.listen(micLocatePortsProvider, [this] { emit changed(); }));
}

void MicLocator::setPort(const QString &port) {
    if (port_ != port) {
        port_ = port;
        emit changed();
    }
}

bool MicLocator::busy() const { return container().read(micLocatePortsProvider)->state().contains(port_); }

void MicLocator::locate() {
    presentationLogger().config(QStringLiteral("LocateBtn pressed: ") + port_);
    const auto busyPorts = container().read(micLocatePortsProvider);
    launch([port = port_, busyPorts] { return locateOn(port, busyPorts); });
}

} // namespace tidewell
