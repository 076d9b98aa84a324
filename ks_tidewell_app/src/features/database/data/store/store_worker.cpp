/*
 * Runs posted jobs on one thread: post queues a job under the mutex and wakes the thread, and run
 * takes jobs one at a time and calls each outside the lock with the connection it keeps.
 */
#include "ks_tidewell_app/src/features/database/data/store/store_worker.h"

#include "ks_tidewell_app/src/features/database/data/store/store_connection.h"

namespace tidewell {

StoreWorker::StoreWorker() : thread_([this] { run(); }) {}

StoreWorker::~StoreWorker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void StoreWorker::post(Job job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void StoreWorker::run() {
    // Lives on the thread's stack, so it closes when run returns.
    std::unique_ptr<StoreConnection> connection;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job(connection);
    }
}

} // namespace tidewell
