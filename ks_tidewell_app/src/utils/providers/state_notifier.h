#pragma once

#include "ks_tidewell_app/src/utils/providers/change_notifier.h"

#include <utility>

namespace tidewell {

// A holder of one plain value. A change is published by replacing the whole value (a new list
// holding the same shared records), never by editing it where it lies.
template <typename S>
class StateNotifier : public ChangeNotifier {
public:
    explicit StateNotifier(S initial) : state_(std::move(initial)) {}

    const S &state() const { return state_; }

    // Replaces the value and tells the watchers, even when the new value equals the old one.
    void setState(S state) {
        state_ = std::move(state);
        notifyListeners();
    }

private:
    S state_;
};

} // namespace tidewell
