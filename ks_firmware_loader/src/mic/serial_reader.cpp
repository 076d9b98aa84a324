/*
 * Runs a port's read loop on a worker thread and posts each received chunk or error back to the
 * event loop through the reader's LoopHandoff. listen copies the port handle, stop flag and
 * posting callbacks into a WorkerContext owned by the thread. It then drops the reader's own hold
 * on the port. Ending the subscription sets the shared stop flag and empties the shared handlers,
 * so deliveries still queued do nothing.
 */
#include "ks_firmware_loader/src/mic/serial_reader.h"

#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/mic/serial_worker_threads.h"

namespace ks {

namespace {

// Copied into the worker. Its port hold keeps the handle alive until readUntilStopped returns.
struct WorkerContext {
    std::shared_ptr<SerialPortHandle> port;
    LoopPoster poster;
    std::shared_ptr<std::atomic_bool> stopped;
    std::function<void(QByteArray)> sendChunk;
    std::function<void(SerialPortError)> sendError;
};

// Runs on the worker thread; touches nothing but the port and the poster.
void readUntilStopped(const WorkerContext &context) {
    const SerialLibrary &library = context.port->library();
    sp_port *port = context.port->port();
    sp_event_set *events = nullptr;
    // If setup fails partway, an event set that was already allocated is freed before returning.
    if (library.sp_new_event_set(&events) != SP_OK ||
        library.sp_add_port_events(events, port, static_cast<sp_event>(SP_EVENT_RX_READY | SP_EVENT_ERROR)) != SP_OK) {
        context.sendError(library.lastError());
        if (events) {
            library.sp_free_event_set(events);
        }
        return;
    }
    const auto waitLimit = static_cast<unsigned int>(SerialReader::kWaitLimit.count());
    while (!context.stopped->load()) {
        // Each wait lasts at most kWaitLimit (500 ms), so a stop is noticed within one wait even
        // if no data arrives.
        library.sp_wait(events, waitLimit);
        // Checked again after waking, so nothing is read or delivered once stopped.
        if (context.stopped->load()) {
            break;
        }
        const int waiting = library.sp_input_waiting(port);
        if (waiting < 0) {
            context.sendError(library.lastError());
            break;
        }
        // Zero bytes waiting means the wait timed out or woke without data; loop and wait again.
        if (waiting == 0) {
            continue;
        }
        QByteArray chunk(waiting, Qt::Uninitialized);
        const int read = library.sp_nonblocking_read(port, chunk.data(), static_cast<size_t>(waiting));
        if (read < 0) {
            context.sendError(library.lastError());
            break;
        }
        // A nonblocking read can return fewer bytes than were waiting. For example, 64 waiting and
        // 40 read leaves a 40-byte chunk.
        chunk.truncate(read);
        if (!chunk.isEmpty() && !context.stopped->load()) {
            context.sendChunk(std::move(chunk));
        }
    }
    library.sp_free_event_set(events);
}

} // namespace

SerialReader::SerialReader(std::shared_ptr<SerialPortHandle> port) : port_(std::move(port)) {}

SerialReader::~SerialReader() {
    // Stopping first lets the worker leave at its next wake-up. close then drops the handoff so
    // deliveries still queued are discarded.
    stopped_->store(true);
    close();
}

Subscription SerialReader::listen(ChunkHandler onChunk, ErrorHandler onError) {
    // A null handoff means close has run; non-null handlers mean listen already ran. Either way,
    // listening is refused.
    if (!handoff_ || handlers_) {
        throw StateError(QStringLiteral("Serial reader is closed or already listened to"));
    }
    // Shared with the Subscription's closure, so ending the subscription can empty the handlers
    // without touching this reader.
    handlers_ = std::make_shared<Handlers>(Handlers{std::move(onChunk), std::move(onError)});
    const LoopPoster poster = handoff_->poster();
    // The posted calls reach this reader only while its handoff lives, which is as long as it does.
    WorkerContext context{
        port_, poster, stopped_,
        [this, poster](QByteArray chunk) { poster.post([this, chunk = std::move(chunk)] { deliverChunk(chunk); }); },
        [this, poster](SerialPortError error) {
            poster.post([this, error = std::move(error)] { deliverError(error); });
        }};
    SerialWorkerThreads::instance().start(stopped_, [context = std::move(context)] { readUntilStopped(context); });
    // The worker keeps its own hold on the port until it leaves its wait.
    port_.reset();
    // Captures only shared state, not this, so it can run after the reader is gone.
    return Subscription([stopped = stopped_, handlers = handlers_] {
        stopped->store(true);
        *handlers = Handlers{};
    });
}

void SerialReader::close() { handoff_.reset(); }

void SerialReader::deliverChunk(const QByteArray &chunk) const {
    // A copy: the handler may end this subscription, or drop the reader, while it runs.
    if (const ChunkHandler handler = handlers_->onChunk) {
        handler(chunk);
    }
}

// Copies the handler for the same reason as deliverChunk; an emptied handler drops the error.
void SerialReader::deliverError(const SerialPortError &error) const {
    if (const ErrorHandler handler = handlers_->onError) {
        handler(error);
    }
}

} // namespace ks
