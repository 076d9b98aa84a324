/*
 * Keeps one Element per living instance, keyed by the provider's address. An Element holds the
 * instance, its links both ways and its listeners. read and listen go through current, which
 * builds an instance that is missing or stale. build records what the create function watched
 * through its ProviderRef and drops links that are gone. A notifier's change runs changed, which
 * marks every transitive dependent stale before any listener is told. An instance released when
 * unwatched is erased once no listener, dependent or build in progress holds it, and erasing it
 * can release its sources in turn.
 */
#include "ks_tidewell_app/src/utils/providers/provider_graph.h"

#include "ks_tidewell_app/src/utils/providers/provider_ref.h"

#include "ks_firmware_loader/src/async/broadcast_stream.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include <set>
#include <utility>
#include <variant>
#include <vector>

namespace tidewell {

// dependencies are what the last good build watched, dependents are who watch this instance, and
// building is set only while its create function runs.
struct ProviderGraph::Element {
    std::shared_ptr<void> value;
    bool stale = false;
    bool building = false;
    std::set<const ProviderBase *> dependencies;
    std::set<const ProviderBase *> dependents;
    ks::BroadcastStream<std::monostate> listeners;
    ks::Subscription notifierWatch;
};

ProviderGraph::ProviderGraph(ProviderContainer &container) : container_(container) {}

ProviderGraph::~ProviderGraph() = default;

std::shared_ptr<void> ProviderGraph::read(const ProviderBase &provider) {
    affinity_.check();
    std::shared_ptr<void> value = current(provider);
    // A read alone does not keep an instance that is released when unwatched; with no listener or
    // dependent it is erased at once, and the caller holds the only reference.
    releaseIfUnwatched(provider);
    return value;
}

std::shared_ptr<void> ProviderGraph::watchFor(ProviderRef &dependent, const ProviderBase &source) {
    std::shared_ptr<void> value = current(source);
    // The link is recorded both ways; dependent.self_ is the provider being built.
    find(source)->dependents.insert(&dependent.self_);
    dependent.watched_.insert(&source);
    return value;
}

ks::Subscription ProviderGraph::listen(const ProviderBase &provider, std::function<void()> onChange) {
    affinity_.check();
    // Building first makes sure the element exists before find is used on the next line.
    current(provider);
    auto inner = std::make_shared<ks::Subscription>(
        find(provider)->listeners.listen([onChange = std::move(onChange)](const std::monostate &) { onChange(); }));
    // Providers are process-wide constants, so holding one by reference here is safe.
    return ks::Subscription([graph = weak_from_this(), &provider, inner] {
        // The inner listener is cancelled first so that releaseIfUnwatched sees it gone. The weak
        // pointer lets the subscription outlive the graph.
        inner->cancel();
        if (const auto alive = graph.lock()) {
            alive->releaseIfUnwatched(provider);
        }
    });
}

bool ProviderGraph::holds(const ProviderBase &provider) const { return find(provider) != nullptr; }

ProviderGraph::Element *ProviderGraph::find(const ProviderBase &provider) const {
    const auto found = elements_.find(&provider);
    return found == elements_.end() ? nullptr : found->second.get();
}

std::shared_ptr<void> ProviderGraph::current(const ProviderBase &provider) {
    if (Element *element = find(provider)) {
        // building is still set when a create function reaches its own provider through ref,
        // either directly or through other providers.
        if (element->building) {
            throw ks::StateError(provider.name() + QStringLiteral(" depends on itself"));
        }
        if (element->stale) {
            build(provider, *element);
        }
        return element->value;
    }
    // The element is inserted before the build, so a nested current on the same provider sees
    // building and reports the cycle.
    Element &element = *elements_.emplace(&provider, std::make_unique<Element>()).first->second;
    try {
        build(provider, element);
    } catch (...) {
        // A failed first build leaves no element behind.
        elements_.erase(&provider);
        throw;
    }
    return element.value;
}

void ProviderGraph::build(const ProviderBase &provider, Element &element) {
    element.building = true;
    ProviderRef ref(*this, provider);
    ProviderBase::Built built;
    try {
        built = provider.build(ref);
        if (!built.value) {
            throw ks::StateError(provider.name() + QStringLiteral(" made no instance"));
        }
    } catch (...) {
        element.building = false;
        // On failure, only sources first watched in this attempt are dropped. The links and the
        // value from the last good build stay.
        for (const ProviderBase *source : ref.watched_) {
            if (!element.dependencies.contains(source)) {
                dropDependency(*source, provider);
            }
        }
        throw;
    }
    element.building = false;
    element.stale = false;
    // The old notifier watch is cancelled before the value is replaced, so the old instance no
    // longer reports changes.
    element.notifierWatch.cancel();
    element.value = std::move(built.value);
    if (built.notifier) {
        element.notifierWatch = built.notifier->onChange([graph = weak_from_this(), &provider] {
            if (const auto alive = graph.lock()) {
                alive->changed(provider);
            }
        });
    }
    // The new set replaces the old one, and each source that is no longer watched is dropped,
    // which may release it.
    const auto previous = std::exchange(element.dependencies, std::move(ref.watched_));
    for (const ProviderBase *source : previous) {
        if (!element.dependencies.contains(source)) {
            dropDependency(*source, provider);
        }
    }
}

void ProviderGraph::changed(const ProviderBase &source) {
    // Breadth-first walk over the dependents. seen stops a holder reached twice, as in a diamond,
    // from being queued again. The source itself is not marked stale.
    std::vector<const ProviderBase *> reached{&source};
    std::set<const ProviderBase *> seen{&source};
    for (std::size_t i = 0; i < reached.size(); ++i) {
        const Element *element = find(*reached[i]);
        if (!element) {
            continue;
        }
        for (const ProviderBase *dependent : element->dependents) {
            if (seen.insert(dependent).second) {
                find(*dependent)->stale = true;
                reached.push_back(dependent);
            }
        }
    }
    // A watcher may release holders or change others while it is told.
    for (const ProviderBase *provider : reached) {
        // find is repeated because an earlier listener may already have erased this element.
        if (Element *element = find(*provider)) {
            element->listeners.add(std::monostate{});
        }
    }
}

void ProviderGraph::dropDependency(const ProviderBase &source, const ProviderBase &dependent) {
    if (Element *element = find(source)) {
        element->dependents.erase(&dependent);
        releaseIfUnwatched(source);
    }
}

void ProviderGraph::releaseIfUnwatched(const ProviderBase &provider) {
    const auto found = elements_.find(&provider);
    // keptForRun instances are never released.
    if (found == elements_.end() || provider.lifetime() == ProviderLifetime::keptForRun) {
        return;
    }
    const Element &element = *found->second;
    // The building check keeps an instance whose build is still running, even with no watchers.
    if (element.building || element.listeners.hasListener() || !element.dependents.empty()) {
        return;
    }
    // The element is moved out before it is erased, so its dependencies stay readable while the
    // recursive drops run.
    const std::unique_ptr<Element> released = std::move(found->second);
    elements_.erase(found);
    for (const ProviderBase *source : released->dependencies) {
        dropDependency(*source, provider);
    }
}

} // namespace tidewell
