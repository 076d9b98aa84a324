#pragma once

#include <QRandomGenerator>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace micsim {

// Trace lines written straight to the link from a thread of its own while the microphone holds a
// reply, as a real microphone prints them whatever its host is doing. The command that waits
// for the reply then sees output however long the host's event loop, which the simulated
// microphone shares, is kept busy.
class HeldReplyTrace {
public:
    // Takes fd, a duplicate of the link's write end, and closes it when it ends.
    HeldReplyTrace(int fd, std::chrono::milliseconds every, quint32 seed);
    // Stops the thread and waits for it.
    ~HeldReplyTrace();

    HeldReplyTrace(const HeldReplyTrace &) = delete;
    HeldReplyTrace &operator=(const HeldReplyTrace &) = delete;

private:
    void run();

    const int fd_;
    const std::chrono::milliseconds every_;
    QRandomGenerator random_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace micsim
