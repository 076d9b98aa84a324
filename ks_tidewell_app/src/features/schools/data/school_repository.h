#pragma once

#include "ks_tidewell_app/src/features/schools/domain/school.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include "ks_firmware_loader/src/async/subscription.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace tidewell {

class ObjectBox;
class ProviderContainer;

// Who listens to the school list; name it before the call.
struct SchoolsListener {
    std::function<void(const std::vector<SchoolPtr> &schools)> onData;
    std::function<void(const std::exception_ptr &error)> onError;
};

// The stored schools, exchanged as School records. Keeps the device list's hidden schools in
// step with the stored visibility flags. Never touches a stored device. Each operation fails
// with the store's error; nothing is retried.
class SchoolRepository {
public:
    // The container must outlive every list subscription the repository gives.
    SchoolRepository(ProviderContainer &container, std::shared_ptr<ObjectBox> store);

    // Stores the school as a new record, whatever its id.
    QCoro::Task<> addSchool(const School &school) const;
    // Replaces the record with the school's id (id 0 stores a new one); its devices keep their link.
    QCoro::Task<> updateSchool(const School &school) const;
    // Removes the record with the school's id, if there is one; its devices stay.
    QCoro::Task<> deleteSchool(const School &school) const;
    // Every stored school, in the store's order.
    QCoro::Task<std::vector<SchoolPtr>> fetchSchools() const;

    // Gives the stored schools at once and after every committed change of them. Before each
    // record is converted, the hidden schools of a freshly read device-list filter follow its
    // visibility flag. A failure reaches onError; the watch goes on until the subscription ends.
    [[nodiscard]] ks::Subscription schoolsStream(SchoolsListener listener) const;

private:
    ProviderContainer &container_;
    std::shared_ptr<ObjectBox> store_;
};

// A new repository whenever it is made, on the process-wide store; released when unwatched.
extern const Provider<SchoolRepository> schoolRepositoryProvider;

} // namespace tidewell
