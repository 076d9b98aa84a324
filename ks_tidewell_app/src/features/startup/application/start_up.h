#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace tidewell {

// Opens the local store and keeps it for the whole run; fails when it cannot.
using StoreOpener = std::function<QCoro::Task<>()>;

struct StartUpOptions {
    StoreOpener openStore;
    QString crashReportDsn;
    // Starts the user interface; called by the crash-report client once it is set up.
    std::function<void()> runner;
};

// The program's start after logging, the licence collector and the UI binding: opens the store,
// then sets the crash-report client up, which then runs the user interface. A store that cannot
// be opened fails start-up there: no crash reporting, no window. A malformed DSN only leaves
// crash reporting off.
QCoro::Task<> startUp(StartUpOptions options);

} // namespace tidewell
