#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <future>

namespace ks {

// Ports whose release is still running on their read worker, by name, so that opening the same
// port again waits for it instead of finding it busy. Used on the event loop only.
class PortReleaseRegistry {
public:
    // A worker leaves its wait within 500 ms; past this something is wrong and the open goes on.
    static constexpr std::chrono::milliseconds kMaxReleaseWait{2000};

    static PortReleaseRegistry &instance();

    // The returned promise is kept by the port's handle and set when the port is released.
    std::promise<void> releasing(const QString &portName);
    void awaitRelease(const QString &portName, std::chrono::milliseconds limit = kMaxReleaseWait);

private:
    QHash<QString, std::shared_future<void>> pending_;
};

} // namespace ks
