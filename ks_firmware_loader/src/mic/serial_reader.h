#pragma once

#include "ks_firmware_loader/src/async/loop_handoff.h"
#include "ks_firmware_loader/src/async/subscription.h"
#include "ks_firmware_loader/src/mic/serial_port_handle.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace ks {

// The read worker of an open port: a thread that waits on the port and hands every run of
// received bytes, and a failure of the port, back to the event loop in order.
class SerialReader {
public:
    static constexpr std::chrono::milliseconds kWaitLimit{500};

    using ChunkHandler = std::function<void(const QByteArray &)>;
    using ErrorHandler = std::function<void(const SerialPortError &)>;

    explicit SerialReader(std::shared_ptr<SerialPortHandle> port);
    ~SerialReader();

    SerialReader(const SerialReader &) = delete;
    SerialReader &operator=(const SerialReader &) = delete;

    // Starts the worker. Handlers run on the event loop until the subscription ends, which also
    // stops the worker; it lets go of the port when it leaves its current wait. One listener.
    [[nodiscard]] Subscription listen(ChunkHandler onChunk, ErrorHandler onError);
    // Drops whatever the worker still hands back.
    void close();

private:
    struct Handlers {
        ChunkHandler onChunk;
        ErrorHandler onError;
    };

    void deliverChunk(const QByteArray &chunk) const;
    void deliverError(const SerialPortError &error) const;

    std::shared_ptr<SerialPortHandle> port_;
    std::unique_ptr<LoopHandoff> handoff_ = std::make_unique<LoopHandoff>();
    std::shared_ptr<std::atomic_bool> stopped_ = std::make_shared<std::atomic_bool>(false);
    std::shared_ptr<Handlers> handlers_;
};

} // namespace ks
