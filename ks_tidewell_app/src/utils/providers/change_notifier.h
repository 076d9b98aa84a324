#pragma once

#include "ks_firmware_loader/src/async/broadcast_stream.h"
#include "ks_firmware_loader/src/async/subscription.h"

#include <functional>
#include <variant>

namespace tidewell {

// Base of every holder value that changes in place (notifiers): the container watches it and
// tells the holder's watchers after each change. Lives on the event loop's thread.
class ChangeNotifier {
public:
    ChangeNotifier() = default;
    ChangeNotifier(const ChangeNotifier &) = delete;
    ChangeNotifier &operator=(const ChangeNotifier &) = delete;
    virtual ~ChangeNotifier() = default;

    [[nodiscard]] ks::Subscription onChange(std::function<void()> listener) {
        return changes_.listen([listener = std::move(listener)](const std::monostate &) { listener(); });
    }

protected:
    void notifyListeners() { changes_.add(std::monostate{}); }

private:
    ks::BroadcastStream<std::monostate> changes_;
};

} // namespace tidewell
