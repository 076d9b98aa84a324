#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace ks {

using FailureHandler = std::function<void(const QString &errorText)>;

// Runs a task nobody awaits. Its failure goes to onFailure as a text form instead of being
// lost inside the coroutine or reaching the event loop.
void runDetached(QCoro::Task<> task, FailureHandler onFailure);

// How many tasks handed to runDetached have not ended yet, on any thread. A task that waits
// for something that never comes stays counted, so tests can see that none outlives them.
int runningDetachedTasks();

} // namespace ks
