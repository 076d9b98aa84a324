#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tidewell {

// The objects whose to-one relation names this object: not stored with it, but read from the
// store on first use once the object was read from a store. Used on the event loop's thread.
template <typename T>
class Backlink {
public:
    using Loader = std::function<std::vector<std::shared_ptr<T>>()>;

    // Empty for an object that was never read from a store. Fails with the store's error.
    const std::vector<std::shared_ptr<T>> &objects() const {
        if (!loaded_) {
            loaded_ = loader_ ? loader_() : std::vector<std::shared_ptr<T>>();
        }
        return *loaded_;
    }

    void bind(Loader loader) {
        loader_ = std::move(loader);
        loaded_.reset();
    }

private:
    Loader loader_;
    mutable std::optional<std::vector<std::shared_ptr<T>>> loaded_;
};

} // namespace tidewell
