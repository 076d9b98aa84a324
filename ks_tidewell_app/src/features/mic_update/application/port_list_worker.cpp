#include "ks_tidewell_app/src/features/mic_update/application/port_list_worker.h"

#include "ks_tidewell_app/src/features/mic_update/data/serial_port_names.h"

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/async/loop_handoff.h"

#include <thread>

namespace tidewell {

QCoro::Task<QStringList> PortListWorker::run(Lister lister) {
    const ks::LoopHandoff handoff;
    ks::Completer<QStringList> names;
    std::thread worker([poster = handoff.poster(), lister = std::move(lister), names] {
        try {
            QStringList listed = lister();
            poster.post([names, listed = std::move(listed)]() mutable { names.complete(listed); });
        } catch (...) {
            poster.post([names, error = std::current_exception()]() mutable { names.completeError(error); });
        }
    });
    // The worker only posts; a result that comes after the wait was dropped is discarded.
    worker.detach();
    co_return co_await names;
}

QCoro::Task<QStringList> PortListWorker::listSerialPorts() {
    const ks::SerialLibrary &library = ks::SerialLibrary::instance();
    return run([&library] { return SerialPortNames::list(library); });
}

} // namespace tidewell
