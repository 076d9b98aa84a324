// Updates 15 simulated devices twice: with the loaders alone, then through the whole update
// service (backup, update, restore, refresh), and prints what the service adds.
#include "bench_exit.h"
#include "simulator_process.h"

#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/database/domain/school_db.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_service.h"
#include "ks_tidewell_app/src/features/discovery/data/ks_device_repository.h"
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_service.h"
#include "ks_tidewell_app/src/utils/ipv4_extensions.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/completer.h"
#include "tools/device_sim/src/cua_builder.h"
#include "tools/device_sim/src/device_identity.h"
#include "tools/device_sim/src/firmware_image_builder.h"
#include "tools/device_sim/src/loopback_block.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// run writes one archive to a temporary file, starts kDevices simulated devices from host
// kFirstHost and times two updates of the same devices in turn. loadersOnly starts one
// MicrochipLoader job per device at once and waits until every job's stream has closed.
// wholeService opens a store in a temporary documents folder and registers it with setObjectbox.
// It then lists and selects the devices, checks and sets the firmware file, and times flashTargets
// alone. The printed ratio is service time over loader time.
constexpr quint16 kDeviceType = 0x1a2b;
constexpr int kDevices = 15;
constexpr int kFirstHost = 60;
// The record count given to FirmwareImageBuilder for the one image in the archive.
constexpr int kRecords = 2000;

QByteArray archiveBytes() {
    return sim::CuaBuilder()
        .info(kDeviceType)
        .entry(QStringLiteral("fw.bin"), sim::FirmwareImageBuilder().records(kRecords).build())
        .build();
}

QCoro::Task<double> loadersOnly(std::shared_ptr<const ks::CuaArchive> archive) {
    QElapsedTimer clock;
    clock.start();
    // All jobs are created and subscribed before any of them starts, so the devices are updated
    // side by side.
    std::vector<ks::UpdateJob> jobs;
    std::vector<ks::Subscription> subscriptions;
    QList<ks::Completer<>> ends;
    for (int i = 0; i < kDevices; ++i) {
        const ks::MicrochipLoader loader(ks::Logger::silent(), archive, QStringLiteral("mirtavo"));
        ks::Completer<> end;
        jobs.push_back(loader.update({sim::blockAddress(kFirstHost + i).toString()}));
        subscriptions.push_back(jobs.back().events().listen([](const ks::LoaderEvent &) {}, {},
                                                            [end]() mutable { end.complete(); }));
        ends.append(end);
    }
    for (auto &job : jobs) {
        job.start();
    }
    // Awaiting the completers in order returns once the last has completed, so the time is that of
    // the slowest job.
    for (auto &end : ends) {
        co_await end;
    }
    // The measured time also includes building the loaders and jobs.
    co_return double(clock.nsecsElapsed()) / 1e9;
}

// Lists and stores the simulated devices in one school, as a scan leaves them, and selects them.
QCoro::Task<> listDevices(tidewell::ProviderContainer &container, std::shared_ptr<tidewell::ObjectBox> store) {
    auto school = std::make_shared<tidewell::SchoolDB>();
    school->name = QStringLiteral("Bench");
    school->startIP = tidewell::InternetAddressExtension::toInt(sim::blockAddress(kFirstHost));
    school->endIP = tidewell::InternetAddressExtension::toInt(sim::blockAddress(kFirstHost + kDevices - 1));
    auto puttingSchool = store->schoolBox.put(school);
    // Awaited before the loop copies school->schoolId into each device.
    co_await std::move(puttingSchool);
    std::vector<tidewell::DeviceDBPtr> devices;
    for (int i = 0; i < kDevices; ++i) {
        const sim::DeviceIdentity identity = sim::DeviceIdentity::numbered(kFirstHost + i);
        auto device = std::make_shared<tidewell::DeviceDB>();
        device->mac = identity.mac.toLower();
        device->name = identity.name;
        device->type = identity.type;
        device->schoolRef = school->schoolId;
        device->school.setTargetId(school->schoolId);
        device->ip = sim::blockAddress(kFirstHost + i);
        device->renameApi = QStringLiteral("/cfg/devname.cgi");
        device->status = tidewell::DeviceStatus::online;
        devices.push_back(device);
    }
    auto putting = store->deviceBox.putMany(devices);
    co_await std::move(putting);
    // The list provider gets the devices before any of them is selected through the list service.
    container.read(tidewell::deviceListProvider)->update(devices);
    for (const auto &device : devices) {
        container.read(tidewell::deviceListServiceProvider)->setTargetSelected(true, device);
    }
}

QCoro::Task<double> wholeService(QString archivePath) {
    QTemporaryDir documents;
    tidewell::ObjectBoxOptions options;
    options.documentsFolder = documents.path();
    auto opening = tidewell::ObjectBox::create(options);
    const auto store = co_await std::move(opening);
    // Registered before the container is built and cleared after flashing, before the store goes
    // out of scope.
    tidewell::setObjectbox(store);
    tidewell::ProviderContainer container;
    // Both subscriptions stay in scope for the whole run, with callbacks that do nothing.
    const ks::Subscription list = container.listen(tidewell::deviceListProvider, [] {});
    const ks::Subscription repository = container.listen(tidewell::deviceRepositoryProvider, [] {});
    auto listing = listDevices(container, store);
    co_await std::move(listing);
    tidewell::FirmwareUpdateService service(container, ks::Logger::silent());
    auto checking = service.checkFirmwareAt(archivePath);
    // The info read from the archive goes, with its path, into setFirmwareFile.
    const ks::CuaInfo info = co_await std::move(checking);
    service.setFirmwareFile(tidewell::FirmwareData(QStringLiteral("fw.cua"), archivePath, info));
    // Selection is set again on the devices that the list provider now holds.
    for (const auto &device : container.read(tidewell::deviceListProvider)->state()) {
        container.read(tidewell::deviceListServiceProvider)->setTargetSelected(true, device);
    }
    // The clock starts here, so opening the store, listing the devices and checking the archive
    // are left out.
    QElapsedTimer clock;
    clock.start();
    auto flashing = service.flashTargets();
    co_await std::move(flashing);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    tidewell::setObjectbox(nullptr);
    co_return seconds;
}

QCoro::Task<> run() {
    QTemporaryDir folder;
    const QString archivePath = folder.filePath(QStringLiteral("fw.cua"));
    QFile file(archivePath);
    file.open(QIODevice::WriteOnly);
    file.write(archiveBytes());
    file.close();
    // The simulated devices stay up through both runs, which update the same devices one after the
    // other.
    const SimulatorProcess devices(kDevices, kFirstHost, 0);
    const auto archive = std::make_shared<const ks::CuaArchive>(ks::CuaArchive::fromFile(archivePath));
    auto loading = loadersOnly(archive);
    const double loaders = co_await std::move(loading);
    auto servicing = wholeService(archivePath);
    const double service = co_await std::move(servicing);
    // A ratio of 1.2 means the service took a fifth longer than the loaders, for example 12 s
    // against 10 s.
    std::printf("%d devices, %d records each: loaders only %.3f s, whole service (backup, update, restore, refresh) "
                "%.3f s, ratio %.3f\n",
                kDevices, kRecords, loaders, service, service / loaders);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ks::Logger::setHierarchicalLoggingEnabled(true);
    QTimer::singleShot(0, [] { exitWhenDone(run(), "service_update_bench"); });
    return app.exec();
}
