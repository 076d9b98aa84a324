#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace tidewell {

// A to-one relation, stored as the target's id (0: no target). An object read from a store
// has its relation bound to that store, which loads the target on first access. Used on the
// event loop's thread.
template <typename T>
class ToOne {
public:
    using Loader = std::function<std::shared_ptr<T>(qint64 id)>;

    qint64 targetId() const { return targetId_; }

    // Forgets a target loaded or set before.
    void setTargetId(qint64 id) {
        targetId_ = id;
        target_.reset();
    }

    // The target: the one set, else loaded through the store on first access; none for id 0,
    // for an id with nothing stored under it, or when the relation was never bound. Fails
    // with the store's error.
    std::shared_ptr<T> target() const {
        if (!target_ && targetId_ != 0 && loader_) {
            target_ = loader_(targetId_);
        }
        return target_;
    }

    // Links to the target's id as it is now (objectId(target), 0 for none).
    void setTarget(std::shared_ptr<T> target) {
        targetId_ = target ? objectId(*target) : 0;
        target_ = std::move(target);
    }

    void bind(Loader loader) { loader_ = std::move(loader); }

private:
    qint64 targetId_ = 0;
    mutable std::shared_ptr<T> target_;
    Loader loader_;
};

} // namespace tidewell
