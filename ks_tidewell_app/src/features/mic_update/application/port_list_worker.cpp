#include "ks_tidewell_app/src/features/mic_update/application/port_list_worker.h"

#include "ks_tidewell_app/src/features/mic_update/data/serial_port_names.h"

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/async/loop_handoff.h"

#include <thread>

namespace tidewell {

QCoro::Task<QStringList> PortListWorker::run(Lister lister) {
    const ks::LoopHandoff handoff;
    ks::Completer<QStringList> names;
    // The worker holds nothing of the loop's: the posted calls reach the completer only while the
    // handoff lives, and both live in this frame, on the loop.
    ks::Completer<QStringList> *result = &names;
    std::thread worker([poster = handoff.poster(), lister = std::move(lister), result] {
        QStringList listed;
        std::exception_ptr failure;
        try {
            listed = lister();
        } catch (...) {
            failure = std::current_exception();
        }
        // Handed over whole, so the loop lets go of the failure last, not this thread.
        if (failure) {
            poster.post([result, failure = std::move(failure)] { result->completeError(failure); });
        } else {
            poster.post([result, listed = std::move(listed)] { result->complete(listed); });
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
