#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/provider_graph.h"
#include "ks_tidewell_app/src/utils/providers/provider_ref.h"

#include "ks_firmware_loader/src/async/subscription.h"

#include <functional>
#include <memory>

namespace tidewell {

// The application's state holders (providers), made on first read. Used on the event loop's
// thread only; providers must outlive the container.
//
//   const Provider<Counter> counterProvider{"counterProvider", ProviderLifetime::releasedWhenUnwatched,
//       [](ProviderRef &) { return std::make_shared<Counter>(0); }};
//   ProviderContainer container;
//   ks::Subscription watching = container.listen(counterProvider, [&] { repaint(); });
//   container.read(counterProvider)->setState(1);   // repaint() runs, same instance while watched
//
// A holder released when unwatched lives while a listen() subscription or a watched holder that
// depends on it (ProviderRef::watch) exists; otherwise each read() makes a fresh instance that
// belongs to the reader alone.
class ProviderContainer {
public:
    ProviderContainer() : graph_(std::make_shared<ProviderGraph>(*this)) {}
    ProviderContainer(const ProviderContainer &) = delete;
    ProviderContainer &operator=(const ProviderContainer &) = delete;

    // Fails with what the provider's create function throws, or StateError for a provider that
    // depends on itself or makes no instance.
    template <typename T>
    std::shared_ptr<T> read(const Provider<T> &provider) {
        return std::static_pointer_cast<T>(graph_->read(provider));
    }

    // Keeps the holder alive and calls onChange after each change of it or of a holder it
    // depends on, until the subscription ends. Read the new value in onChange.
    template <typename T>
    [[nodiscard]] ks::Subscription listen(const Provider<T> &provider, std::function<void()> onChange) {
        return graph_->listen(provider, std::move(onChange));
    }

    // Whether an instance of the provider lives now.
    bool holds(const ProviderBase &provider) const { return graph_->holds(provider); }

private:
    std::shared_ptr<ProviderGraph> graph_;
};

} // namespace tidewell
