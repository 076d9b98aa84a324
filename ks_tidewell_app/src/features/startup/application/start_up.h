#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace tidewell {

struct StartUpOptions {
    // Where the store's folder "obx-v0.5" lives; empty: the user's documents folder.
    QString documentsFolder;
    QString crashReportDsn;
    // Starts the user interface; called by the crash-report client once it is set up.
    std::function<void()> runner;
};

// The program's start after logging, the licence collector and the UI binding: opens the store
// and keeps it process-wide, then sets the crash-report client up, which then runs the user
// interface. A store that cannot be opened fails start-up there, with StoreException: no crash
// reporting, no window. A malformed DSN only leaves crash reporting off.
QCoro::Task<> startUp(StartUpOptions options);

} // namespace tidewell
