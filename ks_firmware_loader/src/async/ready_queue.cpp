#include "ks_firmware_loader/src/async/ready_queue.h"

#include "ks_firmware_loader/src/async/loop_handoff.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <deque>
#include <utility>

namespace ks {

namespace {

struct Batch {
    std::deque<std::function<void()>> work;
    // The application the pending batch was posted to: a batch posted to one that has gone since
    // was dropped with its events and must be posted again.
    QPointer<QCoreApplication> postedTo;
};

Batch &batch() {
    static Batch queued;
    return queued;
}

void postToLoop(std::function<void()> work) {
    // Posting from the loop touches Qt's event queue as the workers' posts do.
    KS_SANITIZER_HANDOFF_GUARD();
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void runBatch() {
    Batch &queued = batch();
    queued.postedTo = nullptr;
    for (std::function<void()> &work : std::exchange(queued.work, {})) {
        work();
    }
}

} // namespace

void ReadyQueue::post(std::function<void()> work) {
    QCoreApplication *application = QCoreApplication::instance();
    if (QThread::currentThread() != application->thread()) {
        postToLoop(std::move(work));
        return;
    }
    Batch &queued = batch();
    if (queued.postedTo != application) {
        // Work left from an application that has gone is dropped, as its posted events were.
        queued.work.clear();
        queued.postedTo = application;
        postToLoop(runBatch);
    }
    queued.work.push_back(std::move(work));
}

} // namespace ks
