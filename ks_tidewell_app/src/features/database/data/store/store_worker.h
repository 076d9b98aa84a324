#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tidewell {

class StoreConnection;

// The store's own thread. Jobs run there one after another, in the order they were posted,
// with the thread's own connection (which the first job opens). A job hands its result back
// through a LoopPoster; it never touches what belongs to the event loop.
class StoreWorker {
public:
    using Job = std::function<void(std::unique_ptr<StoreConnection> &connection)>;

    StoreWorker();
    // Runs the jobs already posted, closes the connection and ends the thread.
    ~StoreWorker();
    StoreWorker(const StoreWorker &) = delete;
    StoreWorker &operator=(const StoreWorker &) = delete;

    void post(Job job);

private:
    void run();

    // The queue is the one place both threads touch: a job is handed over under the mutex.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tidewell
