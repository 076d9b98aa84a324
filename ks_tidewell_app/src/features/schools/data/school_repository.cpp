/*
 * Bridges School objects and the store's SchoolDB records. Add, update, delete and fetch run as
 * coroutines on a shared store pointer. The live stream re-reads its query on each change and
 * first aligns the device-list filter's hidden schools with each record's visibility flag. It then
 * hands the converted schools to the listener. The container reference held by the repository goes
 * as a raw pointer into each watch callback.
 */
#include "ks_tidewell_app/src/features/schools/data/school_repository.h"

#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/database/domain/school_db.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_filter.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell {

namespace {

// Takes the store and the record by value, so both stay alive across the suspension even if the
// repository is gone.
QCoro::Task<> put(std::shared_ptr<ObjectBox> store, std::shared_ptr<SchoolDB> record) {
    co_await store->schoolBox.put(record);
}

// The id is copied, so changing the school after the call does not change which record goes.
QCoro::Task<> remove(std::shared_ptr<ObjectBox> store, qint64 id) { co_await store->schoolBox.remove(id); }

QCoro::Task<std::vector<SchoolPtr>> fetch(std::shared_ptr<ObjectBox> store) {
    Query<SchoolDB> query = store->schoolBox.query();
    const std::vector<std::shared_ptr<SchoolDB>> records = co_await query.findAsync();
    // Closed once the records are in hand, before they are converted.
    query.close();
    std::vector<SchoolPtr> schools;
    schools.reserve(records.size());
    for (const auto &record : records) {
        schools.push_back(School::fromDB(*record));
    }
    co_return schools;
}

// Keeps the filter's hide entry for this school's id in line with its flag: a visible school
// removes the entry, a hidden one adds it. The filter is read afresh on each call.
void alignHiddenSchool(ProviderContainer &container, const SchoolDB &record) {
    const auto filter = container.read(deviceListFilterProvider);
    const DeviceListFilterEntry entry{DeviceListFilterKeys::hideSchoolId, record.schoolId};
    if (record.devicesVisibleInList) {
        filter->removeFilter(entry);
    } else {
        filter->addFilter(entry);
    }
}

// Uses the synchronous find, because it runs inside the watch callback. Each record sets the
// filter before it is converted, so if a later conversion throws, the filter entries of earlier
// records stay set.
std::vector<SchoolPtr> alignedSchools(ProviderContainer &container, const Query<SchoolDB> &query) {
    std::vector<SchoolPtr> schools;
    for (const auto &record : query.find()) {
        alignHiddenSchool(container, *record);
        schools.push_back(School::fromDB(*record));
    }
    return schools;
}

} // namespace

SchoolRepository::SchoolRepository(ProviderContainer &container, std::shared_ptr<ObjectBox> store)
    : container_(container), store_(std::move(store)) {}

// Each operation reads the school and the repository before its first suspension only, so the
// caller's objects may change or go while the store works.
QCoro::Task<> SchoolRepository::addSchool(const School &school) const {
    // No reuseId is passed, so the record's id is 0 and the store gives it a new one.
    const std::shared_ptr<SchoolDB> record = SchoolDBExtension::fromSchool(school);
    const std::shared_ptr<ObjectBox> store = store_;
    co_await put(store, record);
}

QCoro::Task<> SchoolRepository::updateSchool(const School &school) const {
    // With reuseId true the school's id is kept, so the store replaces that record; a school with
    // id 0 still makes a new one.
    const std::shared_ptr<SchoolDB> record = SchoolDBExtension::fromSchool(school, true);
    const std::shared_ptr<ObjectBox> store = store_;
    co_await put(store, record);
}

// No coroutine frame here: remove gets the store and the id copied at call time, so the school
// need not outlive the call.
QCoro::Task<> SchoolRepository::deleteSchool(const School &school) const { return remove(store_, school.id); }

QCoro::Task<std::vector<SchoolPtr>> SchoolRepository::fetchSchools() const { return fetch(store_); }

ks::Subscription SchoolRepository::schoolsStream(SchoolsListener listener) const {
    // The query sits in a shared pointer that the callback captures, so it lives as long as the
    // watch keeps the callback.
    const auto query = std::make_shared<Query<SchoolDB>>(store_->schoolBox.query());
    // A raw pointer; it stays valid only under the header's rule that the container outlives each
    // subscription.
    ProviderContainer *container = &container_;
    return query->watch([query, container, listener = std::move(listener)] {
        // A failure in either the filter update or a conversion goes to onError if one is set, and
        // is dropped otherwise. The callback returns normally either way.
        try {
            const std::vector<SchoolPtr> schools = alignedSchools(*container, *query);
            listener.onData(schools);
        } catch (...) {
            if (listener.onError) {
                listener.onError(std::current_exception());
            }
        }
    });
}

// Each repository is built with the requesting container and the process-wide store.
const Provider<SchoolRepository> schoolRepositoryProvider{
    QStringLiteral("schoolRepositoryProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<SchoolRepository>(ref.container(), objectbox()); }};

} // namespace tidewell
