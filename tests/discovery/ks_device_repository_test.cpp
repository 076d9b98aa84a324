/*
 * Drives the device repository against a simulated network and the store, covering sweeps of a
 * school, refreshes by school and by address, loading from the store, clearing, cancelling and
 * progress reporting. Each test builds schools over host ranges with addSchool and runs a
 * repository call to its end with await or failureText. It then checks three things: the listed
 * devices the list provider publishes, the stored records, and the data log lines. Some tests
 * shorten scanner waits and call restartCore before sweeping. Failures are compared by their full
 * text, so changing an error message changes what these tests expect.
 */
#include "ks_tidewell_app/src/features/discovery/data/discovery_progress_channel.h"

#include "ks_firmware_loader/src/async/detached_task.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include "tools/device_sim/src/loopback_block.h"

#include <QRegularExpression>
#include <QTimer>

#include <gmock/gmock.h>

#include "discovery_fixture.h"
#include "failure_text.h"

using namespace std::chrono_literals;

namespace {

using tidewell::DeviceDBPtr;
using tidewell::DeviceStatus;
using tidewell::DiscoveryProgress;

class KSDeviceRepositoryTest : public DiscoveryTest {};

// Three answering hosts give four list changes, one per device found and one more at the end, so
// the recorded sizes read 1, 2, 3, 3. The check inside the listener also shows that no record is
// stored while fewer than three devices are listed.
TEST_F(KSDeviceRepositoryTest, ASweepListsEachDeviceAsItIsFoundAndStoresThemAllAtTheEnd) {
    const auto school = addSchool(QStringLiteral("North"), 20, 22);
    std::vector<std::size_t> listedWhenChanged;
    // The subscription is a named const, so it lasts until the test ends and hears every change of
    // the sweep.
    const ks::Subscription listChanges = container_->listen(tidewell::deviceListProvider, [&] {
        listedWhenChanged.push_back(listed().size());
        // Each device shows before anything is stored.
        EXPECT_TRUE(listed().size() == 3 || store_->deviceBox.query().find().empty());
    });
    await(repository().scanSchool({host(20), host(21), host(22)}, school->schoolId));

    EXPECT_EQ(listedWhenChanged, (std::vector<std::size_t>{1, 2, 3, 3}));
    const auto records = stored();
    EXPECT_EQ(macsOf(records), (QStringList{cnapMac(20), cnapMac(21), cnapMac(22)}));
    for (const DeviceDBPtr &record : records) {
        EXPECT_EQ(record->schoolRef, school->schoolId);
        EXPECT_EQ(record->school.targetId(), school->schoolId);
    }
    // The listed entry is checked field by field: the name and ip come from the device's answer,
    // and the display name, rename path and type code come through the product map for the
    // simulated type.
    const DeviceDBPtr device = withMac(listed(), cnapMac(21));
    ASSERT_TRUE(device);
    EXPECT_NE(device->id, 0);
    EXPECT_EQ(device->status, DeviceStatus::online);
    EXPECT_EQ(device->name, QStringLiteral("Sim-Device-21"));
    EXPECT_EQ(device->ip, host(21));
    EXPECT_EQ(device->displayName, QStringLiteral("Tidewell Simulated Device"));
    EXPECT_EQ(device->renameApi, QStringLiteral("/cfg/devname.cgi"));
    EXPECT_EQ(device->hwdevtype, QStringLiteral("0a1b"));

    // The log is checked at both ends. The first line names the school and the last reports the
    // store write, so nothing may be logged after storing.
    const QStringList &log = dataLog_.lines;
    EXPECT_EQ(log.first(), QStringLiteral("INFO Perform scan on school: North"));
    EXPECT_TRUE(log.contains(QStringLiteral("CONFIG found 3 devices in school: %1").arg(school->schoolId)));
    EXPECT_TRUE(log.contains(QStringLiteral("INFO Scanning 3 addresses complete")));
    EXPECT_EQ(log.last(), QStringLiteral("INFO Storing 3 devices to database"));
}

// The device is stored at host 99 but answers at host 21 in its bootloader. Only blVer takes the
// scanned value. The ip, name, fwVer and cfgVer keep what storeDevice wrote, and the listed entry
// keeps the stored id with status bootloader.
TEST_F(KSDeviceRepositoryTest, ADeviceInItsBootloaderUpdatesOnlyTheBootloaderVersionOfItsStoredRecord) {
    const auto school = addSchool(QStringLiteral("North"), 21, 21);
    const DeviceDBPtr before = storeDevice(cnapMac(21), *school, 99);
    // Index 1 is the simulated device the tests here reach at host 21, as index 0 is the one at
    // host 20.
    network_.device(1).setMode(sim::DeviceMode::bootloader);
    // In its bootloader it never answers CNAP.
    ks::ScannerTimings timings;
    // Only the CNAP query wait is shortened, so the unanswered query ends after kShortWait instead
    // of the scanner's own wait.
    timings.cnap.query = kShortWait;
    // New timings reach the repository only through a restarted core, so this must come before the
    // sweep.
    restartCore(timings);
    await(repository().scanSchool({host(21)}, school->schoolId));

    const auto records = stored();
    ASSERT_EQ(records.size(), 1u);
    const DeviceDBPtr &record = records.front();
    EXPECT_EQ(record->id, before->id);
    EXPECT_EQ(record->mac, cnapMac(21));
    EXPECT_EQ(record->name, QStringLiteral("Stored name"));
    EXPECT_EQ(record->ip, host(99));
    EXPECT_EQ(record->fwVer, QStringLiteral("1.0.0"));
    EXPECT_EQ(record->cfgVer, QStringLiteral("0001"));
    EXPECT_EQ(record->blVer, QStringLiteral("1.4.2"));
    ASSERT_EQ(listed().size(), 1u);
    EXPECT_EQ(listed().front()->status, DeviceStatus::bootloader);
    EXPECT_EQ(listed().front()->id, before->id);
}

// One sweep, three outcomes. Host 20 differs from its stored record, which is updated in place
// with the same id. Host 21 matches a record whose MAC only ends the same, so that record and its
// status are kept. Host 22 is stored only under South, so North gains a fourth record while
// South's copy stays as written.
TEST_F(KSDeviceRepositoryTest, AStoredRecordTakesTheScannedValuesOnlyWhenTheyDiffer) {
    const auto school = addSchool(QStringLiteral("North"), 20, 22);
    const DeviceDBPtr changed = storeDevice(cnapMac(20), *school, 99);
    // Agrees in all that matches() compares; only the first octets of its MAC text differ.
    const QString sameSuffix = QStringLiteral("aa:bb:") + cnapMac(21).right(11);
    const DeviceDBPtr same = storeDevice(sameSuffix, *school, 21, QStringLiteral("Sim-Device-21"));
    // These values make the stored versions agree with what the simulated device reports (2.14.3
    // is also what host 20 ends up with), so the sweep finds nothing to change.
    same->fwVer = QStringLiteral("2.14.3");
    same->cfgVer = QStringLiteral("1234");
    same->caclVer = QStringLiteral("1.7");
    await(store_->deviceBox.put(same));
    // A device stored only under another school becomes a new record of this one.
    const auto other = addSchool(QStringLiteral("South"), 22, 22);
    const DeviceDBPtr elsewhere = storeDevice(cnapMac(22), *other, 22);

    await(repository().scanSchool({host(20), host(21), host(22)}, school->schoolId));

    // Four records: the three stored beforehand plus a new North record for host 22.
    EXPECT_EQ(stored().size(), 4u);
    const DeviceDBPtr updated = withMac(listed(), cnapMac(20));
    EXPECT_EQ(updated->id, changed->id);
    EXPECT_EQ(updated->name, QStringLiteral("Sim-Device-20"));
    EXPECT_EQ(updated->ip, host(20));
    EXPECT_EQ(updated->fwVer, QStringLiteral("2.14.3"));
    const DeviceDBPtr kept = withMac(listed(), sameSuffix);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->id, same->id);
    EXPECT_EQ(kept->status, DeviceStatus::online);
    const DeviceDBPtr added = withMac(listed(), cnapMac(22));
    EXPECT_NE(added->id, elsewhere->id);
    EXPECT_EQ(added->schoolRef, school->schoolId);
    // South's record is read straight from the store to show its stored name was never
    // overwritten.
    EXPECT_EQ(await(store_->deviceBox.get(elsewhere->id))->name, QStringLiteral("Stored name"));
}

// A type the product map lacks: after a sweep, the listed entry shows the raw type text as its
// display name. A load from the store leaves both displayName and hwdevtype empty, so these fields
// are not rebuilt from the record for such a type.
TEST_F(KSDeviceRepositoryTest, ATypeMissingFromTheProductMapShowsItselfAfterAScanButNothingAfterALoad) {
    sim::DeviceIdentity identity = sim::DeviceIdentity::numbered(20);
    identity.type = QStringLiteral("KS-UNLISTED");
    network_.device(0).setIdentity(identity);
    const auto school = addSchool(QStringLiteral("North"), 20, 20);
    await(repository().scanSchool({host(20)}, school->schoolId));
    ASSERT_EQ(listed().size(), 1u);
    EXPECT_EQ(listed().front()->displayName, QStringLiteral("KS-UNLISTED"));
    EXPECT_EQ(listed().front()->hwdevtype, QStringLiteral("0a1b"));

    repository().initFromDB();
    // initFromDB returns no task, so the test polls until the entry shows status unknown, the
    // status loaded entries carry.
    ASSERT_TRUE(testing_support::waitUntil([&] { return listed().front()->status == DeviceStatus::unknown; }));
    EXPECT_EQ(listed().front()->displayName, std::nullopt);
    EXPECT_EQ(listed().front()->hwdevtype, std::nullopt);
    EXPECT_TRUE(dataLog_.lines.contains(QStringLiteral("INFO Retrieved 1 devices from database")));
}

// Watchers, container, store and the global store handle are released in that order. openStore and
// startCore then build a fresh core, whose list starts empty. Only initFromDB brings back both
// devices with their old ids, status unknown and the school link resolved to North.
TEST_F(KSDeviceRepositoryTest, TheDeviceListSurvivesARestartOfTheCore) {
    const auto school = addSchool(QStringLiteral("North"), 20, 21);
    await(repository().scanSchool({host(20), host(21)}, school->schoolId));
    const qint64 id = withMac(listed(), cnapMac(20))->id;

    watching_.clear();
    container_.reset();
    store_.reset();
    tidewell::setObjectbox(nullptr);
    openStore();
    startCore();
    EXPECT_TRUE(listed().empty());
    repository().initFromDB();
    ASSERT_TRUE(testing_support::waitUntil([&] { return listed().size() == 2; }));

    const DeviceDBPtr device = withMac(listed(), cnapMac(20));
    EXPECT_EQ(device->id, id);
    EXPECT_EQ(device->status, DeviceStatus::unknown);
    EXPECT_EQ(device->displayName, QStringLiteral("Tidewell Simulated Device"));
    EXPECT_EQ(device->school.target()->name, QStringLiteral("North"));
}

// An unknown school id fails with a generic exception text. An empty address list fails with a
// message for the user and logs its own INFO line. Neither run stores a record.
TEST_F(KSDeviceRepositoryTest, TheSweepsFailuresCarryTheirTexts) {
    const auto school = addSchool(QStringLiteral("North"), 20, 20);
    EXPECT_EQ(failureText(repository().scanSchool({host(20)}, 4242)), QStringLiteral("Exception: School not found"));
    EXPECT_EQ(failureText(repository().scanSchool({}, school->schoolId)),
              QStringLiteral("Address list empty, scan of North aborted. Try doing a new scan first"));
    EXPECT_EQ(dataLog_.lines.last(), QStringLiteral("INFO Address list empty, aborting scan of North"));
    EXPECT_TRUE(stored().empty());
}

// The refresh walks the schools in the order given. It sets host 20 online and the silent host 40
// offline, then fails at Empty, which has no stored devices. South is never reached, so its device
// stays unknown, and the whole refresh fails with Empty's text.
TEST_F(KSDeviceRepositoryTest, ARefreshKeepsSilentDevicesOfflineAndStopsAtASchoolWithoutDevices) {
    const auto north = addSchool(QStringLiteral("North"), 20, 21);
    const auto empty = addSchool(QStringLiteral("Empty"), 22, 22);
    const auto south = addSchool(QStringLiteral("South"), 23, 23);
    storeDevice(cnapMac(20), *north, 20);
    storeDevice(QStringLiteral("00:1a:2b:0c:00:40"), *north, 40);
    storeDevice(cnapMac(23), *south, 23);
    // Host 40 is silent, and no device sits in its bootloader.
    ks::ScannerTimings timings;
    // Shortens the bootloader info wait that the silent host would otherwise hold the refresh on.
    timings.bootInfoTimeout = kShortWait;
    restartCore(timings);
    repository().initFromDB();
    ASSERT_TRUE(testing_support::waitUntil([&] { return listed().size() == 3; }));

    EXPECT_EQ(failureText(repository().refreshSchools({north->schoolId, empty->schoolId, south->schoolId})),
              QStringLiteral("Address list empty, scan of Empty aborted. Try doing a new scan first"));
    EXPECT_EQ(withMac(listed(), cnapMac(20))->status, DeviceStatus::online);
    EXPECT_EQ(withMac(listed(), QStringLiteral("00:1a:2b:0c:00:40"))->status, DeviceStatus::offline);
    EXPECT_EQ(withMac(listed(), cnapMac(23))->status, DeviceStatus::unknown);

    EXPECT_EQ(failureText(repository().refreshSchools({4242})),
              QStringLiteral("Exception: No schoold found where we should see one!!"));
}

// Each address is refreshed in the school of the first record stored at it. Hosts 21 and 22 are
// refreshed in North and South. Host 20 has no stored record, so it is skipped as well, and only
// two devices end up listed.
TEST_F(KSDeviceRepositoryTest, ARefreshOfAddressesSweepsEachStoredOneInItsSchoolAndSkipsTheOthers) {
    const auto north = addSchool(QStringLiteral("North"), 20, 21);
    const auto south = addSchool(QStringLiteral("South"), 22, 22);
    storeDevice(cnapMac(21), *north, 21);
    storeDevice(cnapMac(22), *south, 22);
    // The first device stored at host 23 has no school, so the address is skipped.
    const DeviceDBPtr orphan = storeDevice(cnapMac(23), *south, 23);
    orphan->school.setTargetId(0);
    await(store_->deviceBox.put(orphan));
    // A later record at host 23 does have a school, but the first record found decides, so the
    // address is still skipped.
    storeDevice(cnapMac(23), *addSchool(QStringLiteral("Later"), 23, 23), 23);

    await(repository().refreshDevices({host(21), host(22), host(20), host(23)}));

    EXPECT_EQ(macsOf(listed()), (QStringList{cnapMac(21), cnapMac(22)}));
    EXPECT_EQ(withMac(listed(), cnapMac(21))->schoolRef, north->schoolId);
    EXPECT_EQ(withMac(listed(), cnapMac(22))->schoolRef, south->schoolId);
    EXPECT_EQ(withMac(listed(), cnapMac(22))->name, QStringLiteral("Sim-Device-22"));
}

// Both devices still reach the list and go online. The write that stores them is refused for each,
// and the refresh gathers both failures into one text: "2 of 2 failed", followed by the single
// errors joined by semicolons.
TEST_F(KSDeviceRepositoryTest, AStoreThatRefusesTheFoundDevicesFailsTheSweepsAfterTheyWereListed) {
    const auto north = addSchool(QStringLiteral("North"), 20, 21);
    storeDevice(cnapMac(20), *north, 20);
    storeDevice(cnapMac(21), *north, 21);
    refuseDeviceWrites();

    // Anchored at both ends, with .* standing for the store's own message before "devices
    // refused".
    const QRegularExpression gathered(QStringLiteral(
        "^Exception: 2 of 2 failed: Exception: SQLite .*devices refused; Exception: SQLite .*devices refused$"));
    EXPECT_THAT(failureText(repository().refreshDevices({host(20), host(21)})).toStdString(),
                testing::MatchesRegex(gathered.pattern().toStdString()));
    EXPECT_EQ(macsOf(listed()), (QStringList{cnapMac(20), cnapMac(21)}));
    EXPECT_EQ(withMac(listed(), cnapMac(20))->status, DeviceStatus::online);
}

// clearSchool removes the two North devices that are listed and returns that count. The record
// stored at host 40 after the sweeps was never listed, so it stays in the store beside South's
// device.
TEST_F(KSDeviceRepositoryTest, ClearingASchoolRemovesOnlyItsListedDevices) {
    const auto north = addSchool(QStringLiteral("North"), 20, 21);
    const auto south = addSchool(QStringLiteral("South"), 22, 22);
    await(repository().scanSchool({host(20), host(21)}, north->schoolId));
    await(repository().scanSchool({host(22)}, south->schoolId));
    // Stored, but not in the list.
    storeDevice(QStringLiteral("00:1a:2b:0c:00:40"), *north, 40);

    EXPECT_EQ(await(repository().clearSchool(north->schoolId)), 2);
    EXPECT_EQ(macsOf(listed()), QStringList{cnapMac(22)});
    EXPECT_EQ(macsOf(stored()), (QStringList{cnapMac(22), QStringLiteral("00:1a:2b:0c:00:40")}));
    EXPECT_EQ(dataLog_.lines.last(), QStringLiteral("INFO Removed 2 devices"));
}

// Host 20 answers slowly and the addresses above the four devices are silent, so the sweep is
// still starting probes when it is cancelled. The sweep still ends normally and stores the four
// devices found. Its last progress record has done equal to total, and that total stays below the
// 181 addresses given.
TEST_F(KSDeviceRepositoryTest, ACancelStopsTheSweepAndStillStoresWhatWasFound) {
    sim::CnapFaults slow;
    slow.replyDelay = 200ms;
    network_.device(0).setCnapFaults(slow);
    // More silent addresses than the pool has ports, so the sweep is still starting probes.
    const auto school = addSchool(QStringLiteral("Wide"), 20, 200);
    QList<QHostAddress> addresses;
    for (int n = 20; n <= 200; ++n) {
        addresses.append(host(n));
    }
    std::vector<DiscoveryProgress> progress;
    bool cancelling = false;
    // Cancelled once the four devices have their probes, while the silent rest waits for ports.
    const ks::Subscription listening = repository().discoveryProgress().listen([&](const DiscoveryProgress &p) {
        progress.push_back(p);
        if (p.sent >= 4 && !std::exchange(cancelling, true)) {
            // The cancel is queued on a zero timer so it runs outside the progress emission, and
            // it is run detached with its error text ignored.
            QTimer::singleShot(0, [&] { ks::runDetached(repository().cancelScan(), [](const QString &) {}); });
        }
    });
    auto sweeping = repository().scanSchool(addresses, school->schoolId);
    await(std::move(sweeping));

    EXPECT_EQ(macsOf(stored()), (QStringList{cnapMac(20), cnapMac(21), cnapMac(22), cnapMac(23)}));
    ASSERT_FALSE(progress.empty());
    // The very first record is all zeros.
    EXPECT_EQ(progress.front(), (DiscoveryProgress{0, 0, 0}));
    EXPECT_LT(progress.back().total, int(addresses.size()));
    EXPECT_EQ(progress.back().done, progress.back().total);
    // The sweep has ended, so there is nothing left to cancel.
    await(repository().cancelScan());
}

// Dropping the last watcher lets the container release the repository. The task already returned
// by scanSchool keeps running, and it still lists and stores both devices.
TEST_F(KSDeviceRepositoryTest, ASweepRunsOnWhenItsRepositoryIsReleased) {
    watching_.pop_back();
    const auto school = addSchool(QStringLiteral("North"), 20, 21);
    auto sweeping =
        container_->read(tidewell::deviceRepositoryProvider)->scanSchool({host(20), host(21)}, school->schoolId);
    EXPECT_FALSE(container_->holds(tidewell::deviceRepositoryProvider));
    await(std::move(sweeping));
    EXPECT_EQ(macsOf(stored()), (QStringList{cnapMac(20), cnapMac(21)}));
    EXPECT_EQ(listed().size(), 2u);
}

// The late listener subscribes on the first list change, so it misses the all-zero starting record
// but still hears the final record with all four addresses counted.
TEST_F(KSDeviceRepositoryTest, AProgressListenerHearsOnlyWhatComesAfterItListened) {
    const auto school = addSchool(QStringLiteral("North"), 20, 23);
    std::vector<DiscoveryProgress> late;
    std::optional<ks::Subscription> lateListener;
    // Starts listening when the first device shows, in the middle of the sweep.
    const ks::Subscription watchList = container_->listen(tidewell::deviceListProvider, [&] {
        // Only the first list change subscribes; later changes find lateListener already set.
        if (!lateListener) {
            lateListener =
                repository().discoveryProgress().listen([&](const DiscoveryProgress &p) { late.push_back(p); });
        }
    });
    await(repository().scanSchool({host(20), host(21), host(22), host(23)}, school->schoolId));

    ASSERT_FALSE(late.empty());
    EXPECT_NE(late.front(), (DiscoveryProgress{0, 0, 0}));
    EXPECT_EQ(late.back(), (DiscoveryProgress{4, 4, 4}));
}

// Without an override, the provider hands repositories the scanner's own 3 s waits for the CNAP
// query and for bootloader info.
TEST(ScannerTimingsProvider, RepositoriesScanWithTheScannersOwnWaitsUnlessSet) {
    tidewell::ProviderContainer container;
    const ks::ScannerTimings &timings = container.read(tidewell::scannerTimingsProvider)->state();
    EXPECT_EQ(timings.cnap.query, 3s);
    EXPECT_EQ(timings.bootInfoTimeout, 3s);
}

} // namespace

namespace {

// A sweep writes only what it finds new or changed: devices the store already holds as found
// are not written again, so a store that refuses writes fails only the sweep with a change.
TEST_F(KSDeviceRepositoryTest, ASweepWritesOnlyTheDevicesThatAreNewOrChanged) {
    const auto north = addSchool(QStringLiteral("North"), 20, 21);
    await(repository().scanSchool({host(20), host(21)}, north->schoolId));
    const std::vector<tidewell::DeviceDBPtr> first = stored();
    ASSERT_EQ(first.size(), 2u);
    // From here on every device write fails, so any sweep that tries to write fails too.
    refuseDeviceWrites();

    // A second sweep with nothing changed writes nothing, so it succeeds and the listed ids stay
    // those first stored.
    EXPECT_EQ(failureText(repository().scanSchool({host(20), host(21)}, north->schoolId)), QString());
    EXPECT_EQ(macsOf(listed()), (QStringList{cnapMac(20), cnapMac(21)}));
    EXPECT_EQ(withMac(listed(), cnapMac(20))->id, withMac(first, cnapMac(20))->id);

    // Renaming the device at host 21 gives the next sweep a change to write, and the refused write
    // fails it.
    sim::DeviceIdentity renamed = network_.device(1).identity();
    renamed.name = QStringLiteral("Renamed");
    network_.device(1).setIdentity(renamed);
    EXPECT_THAT(failureText(repository().scanSchool({host(20), host(21)}, north->schoolId)).toStdString(),
                testing::HasSubstr("devices refused"));
}

} // namespace
