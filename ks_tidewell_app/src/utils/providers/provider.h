#pragma once

#include "ks_tidewell_app/src/utils/providers/change_notifier.h"

#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace tidewell {

class ProviderRef;

enum class ProviderLifetime {
    // Made on first read, then the same instance until the container ends.
    keptForRun,
    // Dropped as soon as nothing listens to it and no watched holder depends on it; while so,
    // each read gets a fresh instance.
    releasedWhenUnwatched,
};

// A named recipe for one state holder. Providers are process-wide constants; a
// ProviderContainer keeps their instances. Identity is the object's address.
class ProviderBase {
public:
    ProviderBase(QString name, ProviderLifetime lifetime) : name_(std::move(name)), lifetime_(lifetime) {}
    ProviderBase(const ProviderBase &) = delete;
    ProviderBase &operator=(const ProviderBase &) = delete;
    virtual ~ProviderBase() = default;

    const QString &name() const { return name_; }
    ProviderLifetime lifetime() const { return lifetime_; }

protected:
    friend class ProviderGraph;
    struct Built {
        std::shared_ptr<void> value;
        // The value itself when it changes in place; null otherwise.
        ChangeNotifier *notifier = nullptr;
    };
    virtual Built build(ProviderRef &ref) const = 0;

private:
    QString name_;
    ProviderLifetime lifetime_;
};

// create(ref) makes the instance: a service, a notifier, or a value derived from the holders it
// watches through ref (it is made again after any of them changes). It must not give null.
template <typename T>
class Provider : public ProviderBase {
public:
    using Create = std::function<std::shared_ptr<T>(ProviderRef &)>;

    Provider(QString name, ProviderLifetime lifetime, Create create)
        : ProviderBase(std::move(name), lifetime), create_(std::move(create)) {}

private:
    Built build(ProviderRef &ref) const override {
        std::shared_ptr<T> value = create_(ref);
        ChangeNotifier *notifier = nullptr;
        if constexpr (std::is_base_of_v<ChangeNotifier, T>) {
            notifier = const_cast<std::remove_const_t<T> *>(value.get());
        }
        return {std::const_pointer_cast<std::remove_const_t<T>>(std::move(value)), notifier};
    }

    Create create_;
};

// An instance the provider does not own, for values that live elsewhere for the whole run.
template <typename T>
std::shared_ptr<T> unowned(T &value) {
    return std::shared_ptr<T>(std::shared_ptr<T>(), &value);
}

} // namespace tidewell
