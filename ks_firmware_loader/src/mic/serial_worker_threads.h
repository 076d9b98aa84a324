#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ks {

// The read workers of the process. A worker outlives its reader by up to one wait; finished ones
// are joined as new ones start, and the rest are stopped and joined when the process ends, so no
// worker is still unwinding while the process tears down.
class SerialWorkerThreads {
public:
    static SerialWorkerThreads &instance();

    SerialWorkerThreads() = default;
    ~SerialWorkerThreads();

    // Runs `work` on a new thread; `stop` is the flag the work watches between its waits.
    void start(std::shared_ptr<std::atomic_bool> stop, std::function<void()> work);

    SerialWorkerThreads(const SerialWorkerThreads &) = delete;
    SerialWorkerThreads &operator=(const SerialWorkerThreads &) = delete;

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic_bool> stop;
        std::shared_ptr<std::atomic_bool> finished;
    };

    void joinFinished();

    std::mutex mutex_;
    std::vector<Worker> workers_;
};

} // namespace ks
