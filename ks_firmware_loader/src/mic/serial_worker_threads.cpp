/*
 * Owns every read worker thread in one process-wide registry. Finished threads are joined under
 * the mutex each time a new one starts. The destructor stops and joins the rest.
 */
#include "ks_firmware_loader/src/mic/serial_worker_threads.h"

#include <algorithm>

namespace ks {

SerialWorkerThreads &SerialWorkerThreads::instance() {
    // Created on first use and destroyed at process exit, which is when its destructor stops the
    // remaining workers.
    static SerialWorkerThreads threads;
    return threads;
}

SerialWorkerThreads::~SerialWorkerThreads() {
    const std::lock_guard lock(mutex_);
    // All flags are set before any join, so the workers wind down together. The total wait is
    // about one wait limit, not one per worker.
    for (Worker &worker : workers_) {
        worker.stop->store(true);
    }
    for (Worker &worker : workers_) {
        worker.thread.join();
    }
}

void SerialWorkerThreads::start(std::shared_ptr<std::atomic_bool> stop, std::function<void()> work) {
    const std::lock_guard lock(mutex_);
    // Reaping here keeps the list from growing with threads that have already returned.
    joinFinished();
    auto finished = std::make_shared<std::atomic_bool>(false);
    std::thread thread([work = std::move(work), finished] {
        work();
        // Set only after work returns, so joining a thread marked finished does not block.
        finished->store(true);
    });
    workers_.push_back(Worker{std::move(thread), std::move(stop), std::move(finished)});
}

void SerialWorkerThreads::joinFinished() {
    // Running workers move to the front and finished ones to the back, where they are joined and
    // erased.
    const auto done = std::partition(workers_.begin(), workers_.end(),
                                     [](const Worker &worker) { return !worker.finished->load(); });
    for (auto it = done; it != workers_.end(); ++it) {
        it->thread.join();
    }
    workers_.erase(done, workers_.end());
}

} // namespace ks
