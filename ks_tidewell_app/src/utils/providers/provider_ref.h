#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/provider_graph.h"

#include <memory>
#include <set>

namespace tidewell {

// What a provider's create function gets; valid only while it runs. A service that needs the
// holders later keeps container() instead.
class ProviderRef {
public:
    // The other holder's instance. This holder keeps that one alive and is made again after
    // it changes.
    template <typename T>
    std::shared_ptr<T> watch(const Provider<T> &provider) {
        return std::static_pointer_cast<T>(graph_.watchFor(*this, provider));
    }

    // The other holder's instance, without depending on it.
    template <typename T>
    std::shared_ptr<T> read(const Provider<T> &provider) {
        return std::static_pointer_cast<T>(graph_.read(provider));
    }

    ProviderContainer &container() const { return graph_.container(); }

private:
    friend class ProviderGraph;
    ProviderRef(ProviderGraph &graph, const ProviderBase &self) : graph_(graph), self_(self) {}

    ProviderGraph &graph_;
    const ProviderBase &self_;
    std::set<const ProviderBase *> watched_;
};

} // namespace tidewell
