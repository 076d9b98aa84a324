// Times a discovery sweep of 254 answering simulated devices into a store of 10,000 devices
// against the scanner alone on the same range, the merge of one found device, how long the
// event loop was blocked at worst, the split of 10,000 listed devices and the CSV export of
// 10,000 devices.
#include "bench_exit.h"
#include "cpu_time.h"
#include "event_loop_stall_meter.h"
#include "simulator_process.h"

#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/database/data/objectbox_model.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_stats.h"
#include "ks_tidewell_app/src/features/device_list/application/filtered_devices.h"
#include "ks_tidewell_app/src/features/device_list/data/product_map_repo.h"
#include "ks_tidewell_app/src/features/device_list/domain/device_list_splitter.h"
#include "ks_tidewell_app/src/features/discovery/application/discovery_service.h"
#include "ks_tidewell_app/src/features/discovery/data/found_device_merge.h"
#include "ks_tidewell_app/src/features/discovery/data/ks_device_repository.h"
#include "ks_tidewell_app/src/utils/ipv4_extensions.h"
#include "ks_tidewell_app/src/utils/loggers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/async/sleep.h"
#include "ks_firmware_loader/src/cnap/udp_socket.h"
#include "ks_firmware_loader/src/scanner/ipgen.h"
#include "ks_firmware_loader/src/scanner/ks_device_scanner.h"
#include "tools/device_sim/src/loopback_block.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// Size of the store, and of the list once initFromDB has loaded it; the final check in run
// compares against it.
constexpr int kStoredDevices = 10000;
// The devices outside the scanned school are spread over these schools by index modulo this count.
constexpr int kOtherSchools = 39;
// Rounds per setting in compareSweeps; an odd count, so median picks the true middle, the fourth
// of seven.
constexpr int kRounds = 7;
// Largest acceptable ratio of sweep wall time to the scanner alone on the same addresses; above it
// the line is marked MISSED.
constexpr double kRatioTarget = 1.1;
// Compared with the worst round's block, not with a median.
constexpr double kStallTargetMs = 16;
constexpr double kExportTargetMs = 200;
// Extra CPU per found device: sweep CPU minus scanner-alone CPU, in ms, divided by the 254 devices
// found.
constexpr double kExtraCpuTargetMs = 0.03;
// Mean per device in mergeCost, entry making and list update together.
constexpr double kMergeTargetMs = 0.02;
// Compared strictly: a median of exactly 5 ms misses.
constexpr double kSplitTargetMs = 5;
// Odd like kRounds, so the median is the fifth of nine timings.
constexpr int kSplitRounds = 9;

// One timed pass: wall and CPU seconds, and the stall meter's worst block in ms.
struct Run {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double longestStallMs = 0;
};

// Sorts its own copy and returns the element at size/2, the middle for odd counts such as 7 or 9.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Formats the index as eight hex digits after "00:2c:" and inserts a colon every two digits; e.g.
// 10 gives "00:2c:0000000a", and colons at positions 8, 11 and 14 make "00:2c:00:00:00:0a".
QString macOf(int index) {
    QString mac = QStringLiteral("00:2c:%1").arg(index, 8, 16, QChar(u'0'));
    for (int position = 8; position < mac.size(); position += 3) {
        mac.insert(position, u':');
    }
    return mac;
}

// The range is stored as the integers of its first and last block addresses; the other schools are
// given 1 to 1, a one-address range.
std::shared_ptr<tidewell::SchoolDB> school(const QString &name, int firstHost, int lastHost) {
    auto record = std::make_shared<tidewell::SchoolDB>();
    record->name = name;
    record->startIP = tidewell::InternetAddressExtension::toInt(sim::blockAddress(firstHost));
    record->endIP = tidewell::InternetAddressExtension::toInt(sim::blockAddress(lastHost));
    return record;
}

// The school is set both as schoolRef and as the relation's target id.
tidewell::DeviceDBPtr storedDevice(const QString &mac, qint64 schoolId, const QHostAddress &ip) {
    auto device = std::make_shared<tidewell::DeviceDB>();
    device->mac = mac;
    device->name = QStringLiteral("Stored ") + mac;
    device->type = QStringLiteral("KS-SIM");
    device->fwVer = QStringLiteral("2.10.0");
    device->cfgVer = QStringLiteral("1200");
    device->caclVer = QStringLiteral("1.5");
    device->schoolRef = schoolId;
    device->school.setTargetId(schoolId);
    device->ip = ip;
    return device;
}

// The scanned school's 254 devices as an earlier scan stored them, and the rest in other schools.
std::vector<tidewell::DeviceDBPtr> storedDevices(qint64 scannedSchool, const std::vector<qint64> &others) {
    std::vector<tidewell::DeviceDBPtr> devices;
    for (int host = 1; host <= 254; ++host) {
        // One per host, with the host number in hex as the last octet; e.g. host 10 gives
        // "00:1a:2b:0c:00:0a".
        const QString mac = QStringLiteral("00:1a:2b:0c:00:%1").arg(host, 2, 16, QChar(u'0'));
        devices.push_back(storedDevice(mac, scannedSchool, sim::blockAddress(host)));
    }
    // Continues from index 254 up to 9,999, so macOf values never reuse these indices; e.g. index
    // 300 goes to others[300 % 39], others[27], with address 0x0A000000 + 300.
    for (int i = int(devices.size()); i < kStoredDevices; ++i) {
        devices.push_back(storedDevice(macOf(i), others[std::size_t(i) % others.size()],
                                       tidewell::IntExtension::toIPv4(0x0A000000 + i)));
    }
    return devices;
}

// The folder is taken by value because the coroutine may outlive the caller's argument; the opened
// store is returned and not registered globally here.
QCoro::Task<std::shared_ptr<tidewell::ObjectBox>> openStore(QString folder) {
    tidewell::ObjectBoxOptions options;
    options.documentsFolder = folder;
    auto opening = tidewell::ObjectBox::create(std::move(options));
    co_return co_await std::move(opening);
}

// Times one scan of the addresses with a fresh scanner outside the repository, refilling found
// with every device event; the pass ends when the job's event stream closes.
QCoro::Task<Run> scannerAlone(QList<QHostAddress> addresses, std::vector<ks::KSDevicePtr> &found) {
    // The logger the repository's scanners get.
    auto creating = ks::KSDeviceScanner::create(tidewell::libLogger());
    const std::unique_ptr<ks::KSDeviceScanner> scanner = co_await std::move(creating);
    EventLoopStallMeter stalls;
    ks::Completer<> closed;
    found.clear();
    QElapsedTimer wall;
    // The meters start only after the scanner exists, so its creation is not counted.
    stalls.start();
    wall.start();
    const double cpuAtStart = cpuSeconds();
    ks::ScanJob job = scanner->scan(std::move(addresses));
    // Attached before start(), so events from the start onward reach it; the third callback
    // completes closed when the stream ends.
    const ks::Subscription listening = job.events().listen(
        [&](const ks::ScannerEvent &event) {
            if (const auto *device = std::get_if<ks::KSDevicePtr>(&event)) {
                found.push_back(*device);
            }
        },
        {}, [&] { closed.complete(); });
    job.start();
    co_await closed;
    // Wall and CPU are read before stop(), whose last tick counts the gap since the previous tick
    // into the stall figure.
    Run run{double(wall.nsecsElapsed()) / 1e9, cpuSeconds() - cpuAtStart, 0};
    stalls.stop();
    run.longestStallMs = stalls.longestMs();
    co_return run;
}

// Times the repository's scanSchool exactly as scannerAlone times the scanner, so the two Runs
// compare directly; what the sweep finds goes into the repository, not into found.
QCoro::Task<Run> repositorySweep(tidewell::DeviceRepository &repository, QList<QHostAddress> addresses,
                                 qint64 schoolId) {
    EventLoopStallMeter stalls;
    QElapsedTimer wall;
    stalls.start();
    wall.start();
    const double cpuAtStart = cpuSeconds();
    auto sweeping = repository.scanSchool(std::move(addresses), schoolId);
    co_await std::move(sweeping);
    Run run{double(wall.nsecsElapsed()) / 1e9, cpuSeconds() - cpuAtStart, 0};
    stalls.stop();
    run.longestStallMs = stalls.longestMs();
    co_return run;
}

// Polls every millisecond until the list holds at least count entries, with no time limit.
QCoro::Task<> untilListed(const tidewell::DeviceList &list, std::size_t count) {
    while (list.state().size() < count) {
        auto pause = ks::sleepFor(std::chrono::milliseconds(1), ks::CancelToken());
        co_await std::move(pause);
    }
}

// Sweeps of the school alternating with the scanner alone on its range; prints the medians.
QCoro::Task<> compareSweeps(const char *setting, tidewell::DeviceRepository &repository, qint64 schoolId,
                            QList<QHostAddress> addresses, std::vector<ks::KSDevicePtr> &found) {
    std::vector<double> scannerWall, sweepWall, ratios, extraCpuMs, scannerStall, sweepStall;
    // Each round runs the scanner alone and then the sweep back to back, and found keeps the
    // scanner-alone result of that round.
    for (int round = 0; round < kRounds; ++round) {
        auto scanning = scannerAlone(addresses, found);
        const Run alone = co_await std::move(scanning);
        auto sweeping = repositorySweep(repository, addresses, schoolId);
        const Run sweep = co_await std::move(sweeping);
        // Only the scanner-alone count is checked here; the sweep's own results are checked
        // through the list at the end of run.
        if (found.size() != 254u) {
            throw std::runtime_error("a sweep missed devices");
        }
        scannerWall.push_back(alone.wallSeconds * 1000);
        sweepWall.push_back(sweep.wallSeconds * 1000);
        // E.g. scanner 40 ms and sweep 42 ms give 1.05, within the 1.1 target; the median of the
        // ratios is reported, not the ratio of the medians.
        ratios.push_back(sweep.wallSeconds / alone.wallSeconds);
        // E.g. a sweep using 12 ms more CPU than the scanner gives 12 / 254 ≈ 0.047 ms, over the
        // 0.03 ms target.
        extraCpuMs.push_back((sweep.cpuSeconds - alone.cpuSeconds) * 1000 / 254);
        scannerStall.push_back(alone.longestStallMs);
        sweepStall.push_back(sweep.longestStallMs);
    }
    const double ratio = median(ratios);
    // The worst round, unlike the medians printed beside it.
    const double stall = *std::max_element(sweepStall.begin(), sweepStall.end());
    std::printf("254 answering addresses into a store of %d, %s (medians of %d rounds):\n", kStoredDevices, setting,
                kRounds);
    std::printf("  scanner alone %.1f ms, sweep %.1f ms: ratio %.3f (target <= %.1f)%s\n", median(scannerWall),
                median(sweepWall), ratio, kRatioTarget, ratio <= kRatioTarget ? "" : "  MISSED");
    const double extraCpu = median(extraCpuMs);
    std::printf("  CPU the sweep adds per found device: %.3f ms (target <= %.2f ms)%s\n", extraCpu, kExtraCpuTargetMs,
                extraCpu <= kExtraCpuTargetMs ? "" : "  MISSED");
    std::printf("  longest event-loop block: sweep %.1f ms (target <= %.0f ms)%s, scanner alone %.1f ms\n", stall,
                kStallTargetMs, stall <= kStallTargetMs ? "" : "  MISSED",
                *std::max_element(scannerStall.begin(), scannerStall.end()));
}

// Each found device merged on its own, as the sweep does it: entry, then the list.
QCoro::Task<> mergeCost(tidewell::ProviderContainer &container, std::shared_ptr<tidewell::ObjectBox> store,
                        std::shared_ptr<tidewell::SchoolDB> scanned, const std::vector<ks::KSDevicePtr> &found) {
    // The product map is loaded once, before any timing.
    auto reading = container.read(tidewell::productMapRepoProvider)->_loadFromAssets();
    const nlohmann::ordered_json productMap = co_await std::move(reading);
    // The scanned school's stored devices, loaded by schoolId, are what the merge matches found
    // devices against.
    auto loading = store->deviceBox.linked(tidewell::DeviceDB_::schoolId, scanned->schoolId);
    const tidewell::FoundDeviceMerge merge(productMap, scanned, tidewell::SchoolDevicesByMac(co_await std::move(loading)),
                                           ks::Logger::silent());
    tidewell::DeviceList &list = *container.read(tidewell::deviceListProvider);
    double totalMs = 0;
    double lookupMs = 0;
    double longestMs = 0;
    QElapsedTimer timer;
    for (const ks::KSDevicePtr &device : found) {
        // Started once per device and read twice: the first reading is the entry alone, the second
        // entry plus list update.
        timer.start();
        const tidewell::DeviceDBPtr entry = merge.entryFor(*device).entry;
        lookupMs += double(timer.nsecsElapsed()) / 1e6;
        // One entry per update, as the sweep gives the list one found device at a time.
        list.update({entry});
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        totalMs += ms;
        longestMs = std::max(longestMs, ms);
    }
    // found holds the 254 devices of the last scanner-alone round.
    const double meanMs = totalMs / double(found.size());
    std::printf("merge of one found device into a list of %zu: mean %.3f ms (target <= %.2f ms)%s (of which making the "
                "entry %.3f ms), longest %.3f ms\n",
                list.state().size(), meanMs, kMergeTargetMs, meanMs <= kMergeTargetMs ? "" : "  MISSED",
                lookupMs / double(found.size()), longestMs);
}

// The split of the whole list when the firmware filter matches every device: every device
// highlighted, each checked against the highlighted ones.
void splitCost(const std::vector<tidewell::DeviceDBPtr> &stored) {
    std::vector<tidewell::DeviceDBPtr> devices;
    for (const tidewell::DeviceDBPtr &device : stored) {
        // Copies, so the stored vector keeps its own values; every copy gets the hwdevtype the
        // firmware filter below matches.
        auto copy = std::make_shared<tidewell::DeviceDB>(*device);
        copy->hwdevtype = QStringLiteral("1a2b");
        devices.push_back(std::move(copy));
    }
    const tidewell::DeviceListEntries listed(devices);
    tidewell::DeviceListFilterMap filter;
    filter[tidewell::DeviceListFilterKeys::firmwareFilter] = QStringLiteral("1a2b");
    std::vector<double> ms;
    for (int round = 0; round < kSplitRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const tidewell::DeviceListSplit split = tidewell::DeviceListSplitter::split(listed, filter);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Each round must put every device in highlighted, e.g. 10,000 of 10,000.
        if (split.highlighted.size() != listed.size()) {
            throw std::runtime_error("the split left devices out");
        }
    }
    const double splitMs = median(ms);
    std::printf("split of %zu devices, all highlighted: %.2f ms (target < %.0f ms)%s\n", listed.size(), splitMs,
                kSplitTargetMs, splitMs < kSplitTargetMs ? "" : "  MISSED");
}

// Builds a DiscoveryService over the shared container with the temporary folder and times one
// exportData; the printed count is the list size just before.
QCoro::Task<> exportCost(tidewell::ProviderContainer &container, QString folder) {
    tidewell::DiscoveryServiceOptions options;
    options.documentsFolder = folder;
    const tidewell::DiscoveryService service(container, options);
    const std::size_t listed = container.read(tidewell::deviceListProvider)->state().size();
    QElapsedTimer timer;
    timer.start();
    auto exporting = service.exportData();
    co_await std::move(exporting);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("CSV export of %zu devices: %.1f ms (target < %.0f ms)%s\n", listed, ms, kExportTargetMs,
                ms < kExportTargetMs ? "" : "  MISSED");
}

QCoro::Task<> run() {
    // Held for the whole coroutine, so it outlives every scan below.
    const SimulatorProcess devices(254, 1, 0);
    QTemporaryDir documents;
    if (!documents.isValid()) {
        throw std::runtime_error("no temporary folder");
    }
    auto opening = openStore(documents.path());
    const std::shared_ptr<tidewell::ObjectBox> store = co_await std::move(opening);
    // Registered before any container is made; it is reset to null at the end of run.
    tidewell::setObjectbox(store);

    // Block hosts 1 to 254, the same range the scanned addresses cover.
    const auto scanned = school(QStringLiteral("Bench school"), 1, 254);
    auto puttingSchool = store->schoolBox.put(scanned);
    co_await std::move(puttingSchool);
    std::vector<qint64> others;
    for (int i = 0; i < kOtherSchools; ++i) {
        const auto other = school(QStringLiteral("Other %1").arg(i), 1, 1);
        auto puttingOther = store->schoolBox.put(other);
        // put's result is collected as the school's id for storedDevices.
        others.push_back(co_await std::move(puttingOther));
    }
    // scanned->schoolId is read only after the put above.
    const std::vector<tidewell::DeviceDBPtr> stored = storedDevices(scanned->schoolId, others);
    auto putting = store->deviceBox.putMany(stored);
    co_await std::move(putting);
    // One address per block host 1 to 254, given to both the scanner alone and the sweeps.
    const QList<QHostAddress> addresses =
        ks::IPGenerator(sim::blockAddress(1).toString(), sim::blockAddress(254).toString()).ipList();
    std::vector<ks::KSDevicePtr> found;
    // An untimed scan before the measured rounds; the first round refills found.
    auto warmingUp = scannerAlone(addresses, found);
    co_await std::move(warmingUp);

    {
        // The device table closed: the list holds only what the sweeps find.
        tidewell::ProviderContainer container;
        // The only subscription in this setting; the list, filter and stats providers are not
        // listened to.
        const ks::Subscription ring = container.listen(tidewell::deviceRepositoryProvider, [] {});
        auto comparing = compareSweeps("device table closed", *container.read(tidewell::deviceRepositoryProvider),
                                       scanned->schoolId, addresses, found);
        co_await std::move(comparing);
    }

    // The device table shown: every stored device listed, with its split and counts watched.
    tidewell::ProviderContainer container;
    std::vector<ks::Subscription> watching;
    // The list, its filtered view, the stats and the repository are all listened to for the rest
    // of run.
    watching.push_back(container.listen(tidewell::deviceListProvider, [] {}));
    watching.push_back(container.listen(tidewell::filteredDevicesProvider, [] {}));
    watching.push_back(container.listen(tidewell::deviceListStatsProvider, [] {}));
    watching.push_back(container.listen(tidewell::deviceRepositoryProvider, [] {}));
    tidewell::DeviceRepository &repository = *container.read(tidewell::deviceRepositoryProvider);
    const tidewell::DeviceList &list = *container.read(tidewell::deviceListProvider);
    QElapsedTimer loading;
    loading.start();
    // Started without being awaited; untilListed then waits until all 10,000 stored devices are
    // listed.
    repository.initFromDB();
    auto loaded = untilListed(list, kStoredDevices);
    co_await std::move(loaded);
    // Includes up to one polling interval on top of the load itself.
    std::printf("initFromDB of %d devices: %.1f ms\n", kStoredDevices, double(loading.nsecsElapsed()) / 1e6);
    auto comparing =
        compareSweeps("device table shown with all 10,000 listed", repository, scanned->schoolId, addresses, found);
    co_await std::move(comparing);
    // Still exactly 10,000 after the sweeps: every found device matched a stored one.
    if (list.state().size() != std::size_t(kStoredDevices)) {
        throw std::runtime_error("the sweeps added devices that were stored already");
    }

    // found holds the last scanner-alone round's 254 devices.
    auto merging = mergeCost(container, store, scanned, found);
    co_await std::move(merging);
    splitCost(stored);
    auto exporting = exportCost(container, documents.path());
    co_await std::move(exporting);
    // The subscriptions end before the store is unregistered.
    watching.clear();
    tidewell::setObjectbox(nullptr);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // The library logger is set to INFO when it is made, as in the application.
    ks::Logger::setHierarchicalLoggingEnabled(true);
    // Each loopback block has its own pool ports, so runs on other blocks never share one.
    const int poolOffset = (sim::loopbackBlockNumber() - 1) * ks::UDPSocketPurse::kPortCount;
    // E.g. on block 3 the pool starts at kFirstPort + 2 * kPortCount.
    ks::UDPSocketPurse::instance().moveTo(quint16(ks::UDPSocketPurse::kFirstPort + poolOffset));
    // Deferred until exec() runs, because run's awaits need a running event loop.
    QTimer::singleShot(0, [] { exitWhenDone(run(), "discovery_bench"); });
    return app.exec();
}
