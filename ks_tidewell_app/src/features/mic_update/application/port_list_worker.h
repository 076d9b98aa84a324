#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>

namespace tidewell {

// Lists the serial ports on a thread of its own, so the event loop never waits on the listing.
class PortListWorker {
public:
    // Runs on the worker; its failure is the listing's failure.
    using Lister = std::function<QStringList()>;

    // The names, handed back once to the event loop; fails with whatever the lister throws.
    static QCoro::Task<QStringList> run(Lister lister);

    // Loads the serial library here on the event loop (failing when it cannot be loaded), then
    // lists its ports on the worker.
    static QCoro::Task<QStringList> listSerialPorts();
};

} // namespace tidewell
