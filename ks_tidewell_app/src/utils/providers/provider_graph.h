#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"

#include "ks_firmware_loader/src/async/subscription.h"
#include "ks_firmware_loader/src/async/thread_affinity.h"

#include <functional>
#include <map>
#include <memory>

namespace tidewell {

class ProviderContainer;
class ProviderRef;

// The instances of a ProviderContainer and who depends on whom. A change marks every holder
// that depends on the changed one, directly or not, as stale before any watcher hears of it,
// so a watcher never reads a derived value computed from a mix of old and new sources. Stale
// holders are made again when next read.
class ProviderGraph : public std::enable_shared_from_this<ProviderGraph> {
public:
    explicit ProviderGraph(ProviderContainer &container);
    ~ProviderGraph();

    std::shared_ptr<void> read(const ProviderBase &provider);
    std::shared_ptr<void> watchFor(ProviderRef &dependent, const ProviderBase &source);
    ks::Subscription listen(const ProviderBase &provider, std::function<void()> onChange);
    bool holds(const ProviderBase &provider) const;
    ProviderContainer &container() const { return container_; }

private:
    struct Element;

    Element *find(const ProviderBase &provider) const;
    std::shared_ptr<void> current(const ProviderBase &provider);
    void build(const ProviderBase &provider, Element &element);
    void changed(const ProviderBase &source);
    void dropDependency(const ProviderBase &source, const ProviderBase &dependent);
    void releaseIfUnwatched(const ProviderBase &provider);

    ProviderContainer &container_;
    std::map<const ProviderBase *, std::unique_ptr<Element>> elements_;
    ks::ThreadAffinity affinity_;
};

} // namespace tidewell
