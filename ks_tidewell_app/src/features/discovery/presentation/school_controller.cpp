/*
 * Runs the school actions (add, update, delete) as reported runs. Each action reads its
 * repositories up front, captures them in the work lambda and logs text before and after the work.
 * A delete first clears the school's selection and devices, and only then removes the school.
 */
#include "ks_tidewell_app/src/features/discovery/presentation/school_controller.h"

#include "ks_tidewell_app/src/features/device_list/application/device_list_service.h"
#include "ks_tidewell_app/src/features/discovery/data/ks_device_repository.h"
#include "ks_tidewell_app/src/features/schools/data/school_repository.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include <optional>

namespace tidewell {

namespace {

// The steps run in order, and a failure stops the ones after it; if clearSchool throws, the school
// is not deleted.
QCoro::Task<> clearThenDelete(std::shared_ptr<DeviceListService> selection, std::shared_ptr<DeviceRepository> devices,
                              std::shared_ptr<SchoolRepository> schools, SchoolPtr school) {
    // As when the school is hidden: no run may reach a device the table no longer shows.
    selection->clearSelected(*school);
    co_await devices->clearSchool(school->id);
    co_await schools->deleteSchool(*school);
}

} // namespace

QCoro::Task<> SchoolController::addSchool(SchoolPtr school) {
    // Read before the wait and captured by the work, so the repository lives until the run ends.
    const auto repository = container().read(schoolRepositoryProvider);
    const std::optional<QString> before = QStringLiteral("Add School: ") + school->name;
    const QString after = QStringLiteral("School Added");
    auto work = [repository, school] { return repository->addSchool(*school); };
    co_await runReported(before, after, std::move(work));
}

QCoro::Task<> SchoolController::updateSchool(SchoolPtr school) {
    const auto repository = container().read(schoolRepositoryProvider);
    const std::optional<QString> before = QStringLiteral("Update School: ") + school->name;
    const QString after = QStringLiteral("School Updated - Selected: ") +
                          (school->isSelected ? QStringLiteral("true") : QStringLiteral("false"));
    auto work = [repository, school] { return repository->updateSchool(*school); };
    co_await runReported(before, after, std::move(work));
}

QCoro::Task<> SchoolController::deleteSchool(SchoolPtr school) {
    // All three are read before the run starts and travel with the work, so the run never returns
    // to the container.
    const auto selection = container().read(deviceListServiceProvider);
    const auto devices = container().read(deviceRepositoryProvider);
    const auto schools = container().read(schoolRepositoryProvider);
    const std::optional<QString> before = QStringLiteral("Delete School: ") + school->name;
    const QString after = QStringLiteral("School Deleted");
    auto work = [selection, devices, schools, school] { return clearThenDelete(selection, devices, schools, school); };
    co_await runReported(before, after, std::move(work));
}

// A controller made for the reading container and released once nothing watches it.
const Provider<SchoolController> schoolControllerProvider{
    QStringLiteral("schoolControllerProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<SchoolController>(ref.container()); }};

} // namespace tidewell
