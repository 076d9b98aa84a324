#pragma once

#include "ks_firmware_loader/src/async/broadcast_stream.h"
#include "ks_firmware_loader/src/async/cancellation.h"
#include "ks_firmware_loader/src/async/completer.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace ks {

template <typename Event>
class Job;

// What a job's body works with: the token it honours and the way to send its events.
template <typename Event>
class JobContext {
public:
    const CancelToken &token() const { return token_; }
    bool cancelRequested() const { return token_.stop_requested(); }
    // Events sent after the job has ended (by work it left running) are dropped.
    void publish(const Event &event) const {
        if (!events_->isClosed()) {
            events_->add(event);
        }
    }

private:
    friend class Job<Event>;
    JobContext(CancelToken token, std::shared_ptr<BroadcastStream<Event>> events)
        : token_(std::move(token)), events_(std::move(events)) {}

    CancelToken token_;
    std::shared_ptr<BroadcastStream<Event>> events_;
};

// A job's cancel, kept apart from the job: it never keeps the job alive, and cancelling a job that
// has ended does nothing.
class JobCanceller {
public:
    JobCanceller() = default;

    // Asks the job to stop and completes once its body has ended.
    QCoro::Task<> cancel() const;

private:
    template <typename Event>
    friend class Job;
    struct State {
        CancelSource cancel;
        Completer<> ended;
        bool started = false;
    };
    explicit JobCanceller(std::weak_ptr<State> state) : state_(std::move(state)) {}

    std::weak_ptr<State> state_;
};

// A long operation that reports progress: a scan, an update run. The caller subscribes to
// events() before start(), so no event is ever missed. When the body ends the stream closes,
// after an error event if the body failed. Dropping the handle of a started job cancels it,
// unless it was detached; either way the body runs to its end, owning what it needs.
template <typename Event>
class Job {
public:
    using Body = std::function<QCoro::Task<>(JobContext<Event>)>;

    explicit Job(Body body)
        : body_(std::make_shared<Body>(std::move(body))), events_(std::make_shared<BroadcastStream<Event>>()),
          state_(std::make_shared<JobCanceller::State>()) {}
    Job(Job &&) noexcept = default;
    Job &operator=(Job &&other) noexcept {
        if (this != &other) {
            dropped();
            body_ = std::move(other.body_);
            events_ = std::move(other.events_);
            state_ = std::move(other.state_);
            detached_ = other.detached_;
        }
        return *this;
    }
    Job(const Job &) = delete;
    Job &operator=(const Job &) = delete;
    ~Job() { dropped(); }

    BroadcastStream<Event> &events() { return *events_; }

    void start() {
        if (state_->started) {
            throw StateError(QStringLiteral("Job already started"));
        }
        state_->started = true;
        run(body_, events_, state_);
    }

    // The job goes on to its end when the handle is dropped.
    void detach() { detached_ = true; }

    // Asks the body to stop and completes once it has ended.
    QCoro::Task<> cancel() const { return canceller().cancel(); }

    // Completes once the body has ended, with its failure if it failed.
    QCoro::Task<> finished() const {
        const Completer<> ended = state_->ended;
        return awaitEnd(ended);
    }

    JobCanceller canceller() const { return JobCanceller(state_); }

private:
    static QCoro::Task<> awaitEnd(Completer<> ended) { co_await ended; }

    // Holds the body, the stream and the state for as long as the body runs.
    static QCoro::Task<> run(std::shared_ptr<Body> body, std::shared_ptr<BroadcastStream<Event>> events,
                             std::shared_ptr<JobCanceller::State> state) {
        std::exception_ptr failure;
        try {
            const JobContext<Event> context(state->cancel.get_token(), events);
            co_await (*body)(context);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            events->addError(failure);
            state->ended.completeError(failure);
        } else {
            state->ended.complete();
        }
        events->close();
    }

    void dropped() {
        if (state_ && state_->started && !detached_) {
            state_->cancel.request_stop();
        }
    }

    std::shared_ptr<Body> body_;
    std::shared_ptr<BroadcastStream<Event>> events_;
    std::shared_ptr<JobCanceller::State> state_;
    bool detached_ = false;
};

} // namespace ks
