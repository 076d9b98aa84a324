#pragma once

#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/async/subscription.h"
#include "ks_firmware_loader/src/async/thread_affinity.h"

#include <QtGlobal>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace ks {

// A stream with any number of listeners. Each listener sees only the events that arrive while
// it listens; events are delivered synchronously, in order, to the listeners present at the time.
// A close made by a listener while an event is being delivered takes effect once that event has
// reached every listener, so an error is never cut short by the close it provokes.
template <typename T>
class BroadcastStream {
public:
    using DataHandler = std::function<void(const T &)>;
    using ErrorHandler = std::function<void(const std::exception_ptr &)>;
    using DoneHandler = std::function<void()>;

    BroadcastStream() = default;
    BroadcastStream(const BroadcastStream &) = delete;
    BroadcastStream &operator=(const BroadcastStream &) = delete;

    // Listening to a closed stream reports done at once.
    [[nodiscard]] Subscription listen(DataHandler onData, ErrorHandler onError = {}, DoneHandler onDone = {}) {
        affinity_.check();
        if (state_->closed) {
            if (onDone) {
                onDone();
            }
            return {};
        }
        const quint64 id = state_->nextId++;
        state_->listeners.emplace(
            id, std::make_shared<const Listener>(Listener{std::move(onData), std::move(onError), std::move(onDone)}));
        return Subscription([weak = std::weak_ptr<State>(state_), id] {
            if (auto state = weak.lock()) {
                state->listeners.erase(id);
            }
        });
    }

    void add(const T &value) {
        deliver([&value](const Listener &listener) {
            if (listener.onData) {
                listener.onData(value);
            }
        });
    }

    void addError(const std::exception_ptr &error) {
        deliver([&error](const Listener &listener) {
            if (listener.onError) {
                listener.onError(error);
            }
        });
    }

    // Sends done to every listener, at once or after the event under way; later adds are
    // programming errors.
    void close() {
        affinity_.check();
        if (state_->closed) {
            return;
        }
        state_->closed = true;
        if (state_->deliveries > 0) {
            state_->closePending = true;
            return;
        }
        sendDone(state_);
    }

    bool isClosed() const { return state_->closed; }
    bool hasListener() const { return !state_->listeners.empty(); }

private:
    struct Listener {
        DataHandler onData;
        ErrorHandler onError;
        DoneHandler onDone;
    };
    struct State {
        std::map<quint64, std::shared_ptr<const Listener>> listeners;
        quint64 nextId = 0;
        bool closed = false;
        int deliveries = 0;
        bool closePending = false;
    };

    // Works on the state alone: the stream itself may be gone by the time a delayed close runs.
    static void sendDone(const std::shared_ptr<State> &state) {
        auto listeners = std::exchange(state->listeners, {});
        for (const auto &[id, listener] : listeners) {
            if (listener->onDone) {
                listener->onDone();
            }
        }
    }

    static void endDelivery(const std::shared_ptr<State> &state) {
        --state->deliveries;
        if (state->deliveries == 0 && std::exchange(state->closePending, false)) {
            sendDone(state);
        }
    }

    template <typename Visit>
    void deliver(Visit visit) {
        affinity_.check();
        if (state_->closed) {
            throw StateError(QStringLiteral("Cannot add event after closing"));
        }
        // A listener may cancel itself or others, or drop the stream, while it is being called.
        auto state = state_;
        std::vector<quint64> ids;
        ids.reserve(state->listeners.size());
        for (const auto &entry : state->listeners) {
            ids.push_back(entry.first);
        }
        ++state->deliveries;
        try {
            for (const quint64 id : ids) {
                const auto found = state->listeners.find(id);
                if (found == state->listeners.end()) {
                    continue;
                }
                const auto listener = found->second;
                visit(*listener);
            }
        } catch (...) {
            endDelivery(state);
            throw;
        }
        endDelivery(state);
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
    ThreadAffinity affinity_;
};

} // namespace ks
