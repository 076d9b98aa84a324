/*
 * Runs FirmwareUpdateService over a ServiceFixture of 16 simulated devices. Each device loses its
 * configuration on entering its bootloader, so a successful run must back up, update, restore and
 * rename every target. makeService checks the archive on disk and sets it as the firmware file
 * before any run, and flash runs flashTargets and turns a failure into its text. Tests then
 * compare the devices' flash, configuration, names and recorded requests, the device list's
 * statuses, the captured application log and the run's error text. Some tests reach the store's
 * SQLite file on a connection of their own to make it refuse writes.
 */
#include "ks_tidewell_app/src/features/configuration/domain/configuration_converter_not_available.h"
#include "ks_tidewell_app/src/features/device_list/application/filtered_devices.h"
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_file.h"
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_service.h"
#include "ks_tidewell_app/src/features/firmware_update/data/config_file_repo.h"
#include "ks_tidewell_app/src/features/firmware_update/domain/target_groups.h"
#include "ks_tidewell_app/src/features/firmware_update/domain/update_run_error.h"

#include "ks_firmware_loader/src/models/config_info.h"

#include "tools/device_sim/src/config_pages.h"
#include "tools/device_sim/src/cua_builder.h"
#include "tools/device_sim/src/firmware_image_builder.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "fast_bootloader_timings.h"
#include "service_fixture.h"

using namespace std::chrono_literals;

namespace {

constexpr quint16 kDeviceType = 0x1a2b;
constexpr int kDevices = 16;

// A file of the simulated hardware in the wider layout of revision 0x13, body bytes all 'n'.
QByteArray newLayoutFile() {
    // Starts as 76 'n' bytes, and the header then overwrites bytes 0 to 11, so everything from
    // byte 12 on stays 'n'.
    QByteArray bytes(76, 'n');
    bytes.replace(0, 8, QByteArray("KSCFG\0\0\0", 8));
    bytes[8] = 0x13;
    // Byte 9 is the byte the development-flag test zeroes to make a released file.
    bytes[9] = '\0';
    bytes[10] = 0x1b;
    bytes[11] = 0x0a;
    return bytes;
}

class FirmwareUpdateServiceTest : public ServiceFixture {
protected:
    FirmwareUpdateServiceTest() : ServiceFixture(kDevices) {}

    void SetUp() override {
        ServiceFixture::SetUp();
        // Clears any earlier faults; setConfigFaults still turns forgottenInBootloader on for
        // every device.
        for (int i = 0; i < kDevices; ++i) {
            setConfigFaults(i, sim::ConfigFaults());
        }
        // The refresh after a restore sweeps the device, which answers from this thread's loop: a
        // loaded machine can hold that up past a shrunk wait, and the device would not be listed
        // online again.
        container_.read(tidewell::scannerTimingsProvider)->setState(ks::ScannerTimings{});
        archivePath_ = documents_.filePath(QStringLiteral("fw.cua"));
        // Each test starts with an archive of kDeviceType on disk, which writeArchive can replace.
        writeArchive(kDeviceType);
    }

    // Writes an archive holding one 8-record image for deviceType over the single path that
    // makeService reads.
    void writeArchive(quint16 deviceType) {
        QFile file(archivePath_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(sim::CuaBuilder()
                       .info(deviceType)
                       .entry(QStringLiteral("fw.bin"), sim::FirmwareImageBuilder().records(8).build())
                       .build());
    }

    // The program's own limits wherever one late answer would change the run's outcome: the
    // trigger, the backup's single online check, the bootloader commands, the configuration
    // transfers, the rename. Shrunk stay the boot information's wait, which has forty attempts,
    // and the reset's, which runs out by design as the device restarts without answering.
    std::unique_ptr<tidewell::FirmwareUpdateService> makeService() {
        tidewell::FirmwareUpdateTimings timings;
        // Almost no pause between attempts: a target that never answers gives up after 2 s
        // instead of minutes.
        timings.loader.mcfwu = testing_support::ownBootloaderTimings();
        timings.loader.bootInfoTimeout = 50ms;
        timings.restorePause = 10ms;
        auto made = std::make_unique<tidewell::FirmwareUpdateService>(
            container_, ks::Logger::get(QStringLiteral("application")), timings);
        // The archive is checked before it is set, because setFirmwareFile takes the info that the
        // check returns.
        const ks::CuaInfo info = await(made->checkFirmwareAt(archivePath_));
        made->setFirmwareFile(tidewell::FirmwareData(QStringLiteral("fw.cua"), archivePath_, info));
        return made;
    }

    // Runs the update; gives the run's error text, empty when it succeeded.
    QString flash(tidewell::FirmwareUpdateService &service) {
        // Error text is returned instead of thrown, so tests can compare whole messages, including
        // several failed targets on separate lines.
        try {
            await(service.flashTargets());
            return {};
        } catch (const ks::Exception &error) {
            return error.toString();
        }
    }

    // Returns the first listed entry at the address, or null if there is none. A list can hold two
    // entries at one address.
    tidewell::DeviceDBPtr listedAt(const QHostAddress &address) {
        for (const auto &listed : deviceList().state()) {
            if (listed->ip == address) {
                return listed;
            }
        }
        return nullptr;
    }

    static QStringList macsOf(const tidewell::DeviceListEntries &devices) {
        QStringList macs;
        for (const auto &listed : devices) {
            macs.append(listed->mac);
        }
        return macs;
    }

    bool logged(const QString &line) { return applicationLog_.lines.contains(line); }

    // Every device here loses its configuration when it enters its bootloader, so only a restore
    // brings it back.
    void setConfigFaults(int i, sim::ConfigFaults faults) {
        // forgottenInBootloader is forced on whatever faults are passed, so clearing faults never
        // lets a device keep its configuration through the bootloader.
        faults.forgottenInBootloader = true;
        device(i).setConfigFaults(faults);
    }

    void store(const QString &mac, const QByteArray &bytes) {
        const auto record = tidewell::ConfigFileDB::fromFile(ks::ConfigFile(bytes));
        record->mac = mac;
        // Puts the record straight into the box, not through the repo.
        await(store_->configFileBox.put(record));
    }

    int updateTriggers(int i) {
        const auto &requests = device(i).httpRequests();
        // Counts the update triggers only; other HTTP requests are left out.
        return int(std::count_if(requests.begin(), requests.end(),
                                 [](const auto &request) { return request.path() == "/update.cgi"; }));
    }

    // As the configuration's loss takes the name with it.
    void forgetName(int i) {
        sim::DeviceIdentity identity = device(i).identity();
        identity.name = QStringLiteral("Factory name");
        device(i).setIdentity(identity);
    }

    bool renamedTo(int i, const QString &name) {
        const auto &requests = device(i).httpRequests();
        // Both conditions must hold: the device's name is the given one, and at least one request
        // went to the rename path.
        return device(i).identity().name == name &&
               std::any_of(requests.begin(), requests.end(),
                           [](const auto &request) { return request.path() == kRenamePath.toUtf8(); });
    }

    // Clears the device's school, as "Delete school" or "New Scan" does, once its bootloader is
    // asked the first time.
    void clearSchoolInTheBootloader(int i) {
        // The signal fires on every bootloader request. Setting clearing_ limits this to one
        // clearSchool call, whose task is kept so the test can await it.
        QObject::connect(&device(i), &sim::SimulatedDevice::bootloaderRequestReceived, &device(i), [this, i] {
            if (!clearing_) {
                clearing_.emplace(
                    container_.read(tidewell::deviceRepositoryProvider)->clearSchool(entry(i)->schoolRef));
            }
        });
    }

    // The store takes no configuration file for the MAC, failing with the message instead.
    void refuseConfigFilesOf(const QString &mac, const QString &message) {
        // The SQLite trigger aborts every insert whose mac matches, using message as the error
        // text. Files for other MACs are stored as usual.
        execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"ConfigFileDB\" WHEN NEW.\"mac\" = '%1' "
                               "BEGIN SELECT RAISE(ABORT, '%2'); END")
                    .arg(mac, message));
    }

    // IF EXISTS lets this run in cases that never created the trigger.
    void allowConfigFiles() { execute(QStringLiteral("DROP TRIGGER IF EXISTS refuse")); }

    // On a connection of its own, as another program would.
    void execute(const QString &sql) {
        const QByteArray path =
            QDir(documents_.path()).filePath(QStringLiteral("obx-v0.5/tidewell-store.sqlite3")).toUtf8();
        sqlite3 *connection = nullptr;
        ASSERT_EQ(sqlite3_open(path.constData(), &connection), SQLITE_OK);
        // Waits up to 10 s for locks held by the service's own connection instead of failing at
        // once with SQLITE_BUSY.
        sqlite3_busy_timeout(connection, 10000);
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(connection, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        // sqlite3_free accepts null, so the message is freed whether or not exec set one.
        sqlite3_free(error);
        sqlite3_close(connection);
    }

    // Set at most once per test by clearSchoolInTheBootloader, and empty when no bootloader
    // request arrived.
    std::optional<QCoro::Task<int>> clearing_;

    QString archivePath_;
};

TEST_F(FirmwareUpdateServiceTest, SixteenTargetsOverFifteenLoadersGetTheirOwnConfigurationBack) {
    const auto service = makeService();
    for (int i = 0; i < kDevices; ++i) {
        QByteArray own = sim::ConfigPages::defaultConfiguration();
        // Each device gets a distinct byte 40, so a restore of another target's backup would show.
        own[40] = static_cast<char>(i);
        device(i).setConfiguration(own);
    }
    selectAll();
    std::size_t loadersSeen = 0;
    const ks::Subscription watch = container_.listen(tidewell::deviceListProvider, [&] {
        // Keeps the largest number of loaders seen at any device-list change during the run.
        loadersSeen = std::max(loadersSeen, service->loaders().size());
    });

    EXPECT_EQ(flash(*service), QString());

    // 16 targets never have more than 15 loaders at once, and all loaders are released after the
    // run.
    EXPECT_EQ(loadersSeen, 15u);
    EXPECT_TRUE(service->loaders().empty());
    EXPECT_FALSE(service->holdsConverter());
    for (int i = 0; i < kDevices; ++i) {
        EXPECT_TRUE(device(i).programmed()) << i;
        EXPECT_EQ(device(i).configuration().at(40), static_cast<char>(i)) << i;
        EXPECT_TRUE(logged(QStringLiteral("INFO Target: ") + device(i).address().toString() +
                           QStringLiteral(", Skip conversion of the cfg file")));
        EXPECT_EQ(listedAt(device(i).address())->status, tidewell::DeviceStatus::online) << i;
    }
    // Dealing 16 entries into 15 groups puts entry 15 with entry 0 in the first group, as the
    // entries go round the groups in order.
    const auto groups = tidewell::dealTargets(entries_, 15);
    ASSERT_EQ(groups.size(), 15u);
    EXPECT_EQ(groups.front(), (std::vector<tidewell::DeviceDBPtr>{entry(0), entry(15)}));
}

TEST_F(FirmwareUpdateServiceTest, FewerTargetsThanTheCapGetOneLoaderEach) {
    const auto service = makeService();
    constexpr int kTargets = 3;
    for (int i = 0; i < kTargets; ++i) {
        selection().setTargetSelected(true, entry(i));
    }
    std::size_t loadersSeen = 0;
    const ks::Subscription watch = container_.listen(tidewell::deviceListProvider, [&] {
        loadersSeen = std::max(loadersSeen, service->loaders().size());
    });

    EXPECT_EQ(flash(*service), QString());

    // Three targets are fewer than the cap, so each gets a loader of its own and no others are
    // programmed.
    EXPECT_EQ(loadersSeen, std::size_t(kTargets));
    EXPECT_TRUE(service->loaders().empty());
    for (int i = 0; i < kDevices; ++i) {
        EXPECT_EQ(device(i).programmed(), i < kTargets) << i;
    }
}

TEST_F(FirmwareUpdateServiceTest, ARunWithNothingSelectedEndsAtOnceHoldingNothing) {
    const auto service = makeService();

    QCoro::Task<> running = service->flashTargets();

    // With nothing selected the task is already complete when it is returned. No device is asked
    // anything, and all stay online.
    EXPECT_TRUE(running.isReady());
    EXPECT_NO_THROW(await(std::move(running)));
    EXPECT_TRUE(service->loaders().empty());
    EXPECT_FALSE(service->holdsConverter());
    for (int i = 0; i < kDevices; ++i) {
        EXPECT_TRUE(device(i).httpRequests().isEmpty()) << i;
        EXPECT_TRUE(device(i).bootloaderRequests().isEmpty()) << i;
        EXPECT_EQ(entry(i)->status, tidewell::DeviceStatus::online) << i;
    }
}

// The list highlights the devices whose hardware type, as they report it in four digits, is the
// archive's.
TEST_F(FirmwareUpdateServiceTest, TheChosenArchiveHighlightsTheDevicesOfItsType) {
    struct Case {
        quint16 type;
        QString text;
        int device;
    };
    // Type 0x1a2 is reported as "01a2", so the archive's filter text must pad the type to four
    // digits to match.
    const Case cases[] = {{0x1a2b, QStringLiteral("1a2b"), 0}, {0x1a2, QStringLiteral("01a2"), 1}};
    for (const Case &test : cases) {
        // Each case's device reports its own text, so each archive highlights exactly one device.
        entry(test.device)->hwdevtype = test.text;
    }
    // A listener on the filtered devices is kept in watching_ for the rest of the test.
    watching_.push_back(container_.listen(tidewell::filteredDevicesProvider, [] {}));
    for (const Case &test : cases) {
        SCOPED_TRACE(test.text.toStdString());
        writeArchive(test.type);

        // A new service is made for each archive, and it sets the filter from that archive's type.
        const auto service = makeService();

        EXPECT_EQ(std::get<QString>(filter().state().at(tidewell::DeviceListFilterKeys::firmwareFilter)), test.text);
        EXPECT_EQ(macsOf(container_.read(tidewell::filteredDevicesProvider)->highlighted),
                  QStringList{entry(test.device)->mac});
    }
}

TEST_F(FirmwareUpdateServiceTest, ARestoreAcrossALayoutChangeIsConvertedWithTheDevicesVersion) {
    const auto service = makeService();
    QByteArray stored = sim::ConfigPages::defaultConfiguration();
    // The backup taken before the update differs from the default configuration in bytes 12 to 23.
    stored.replace(12, 12, QByteArray(12, 's'));
    device(0).setConfiguration(stored);
    // After programming, the device comes back with the new layout, so the backup must be
    // converted to that layout before it is sent.
    QObject::connect(&device(0), &sim::SimulatedDevice::modeChanged, &device(0), [&](sim::DeviceMode mode) {
        if (mode == sim::DeviceMode::application && device(0).programmed()) {
            device(0).setConfiguration(newLayoutFile());
        }
    });
    selection().setTargetSelected(true, entry(0));

    EXPECT_EQ(flash(*service), QString());

    const QByteArray restored = device(0).configuration();
    // The restored file has the new layout's size and revision, keeps the backup's bytes 12 to 23,
    // and has 'n' from the new layout at bytes 24 to 27.
    ASSERT_EQ(restored.size(), 76);
    EXPECT_EQ(restored.mid(8, 2), QByteArray("\x13\x00", 2));
    EXPECT_EQ(restored.mid(12, 12), QByteArray(12, 's'));
    EXPECT_EQ(restored.mid(24, 4), QByteArray(4, 'n'));
    EXPECT_TRUE(logged(QStringLiteral("INFO Target: ") + device(0).address().toString() +
                       QStringLiteral(", Convert configuration file")));
}

TEST_F(FirmwareUpdateServiceTest, AFailedRestoreFallsBackToTheNameAndIsNamedInTheRunsError) {
    struct Case {
        const char *name;
        std::optional<QByteArray> stored;
        QString error;
        QString announced;
    };
    const QString address = device(0).address().toString();
    // Case 1 has no backup at all. Case 2 has a stored file of the new layout whose converter was
    // not loaded, so the error names the converter for the device's default configuration.
    const std::vector<Case> cases{
        {"nothing stored", std::nullopt, QStringLiteral("No config file for ") + address + QStringLiteral(" in DB"),
         QStringLiteral("Not online for a backup, and no configuration is stored")},
        // Not backed up in this run, so its layout's converter was never loaded.
        {"stored file's converter missing", newLayoutFile(),
         tidewell::ConfigurationConverterNotAvailable(ks::ConfigInfo(sim::ConfigPages::defaultConfiguration()))
             .toString(),
         QStringLiteral("Not online for a backup, restoring the configuration stored on ")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const auto service = makeService();
        if (test.stored) {
            store(entry(0)->mac, *test.stored);
        }
        // Starting in the bootloader leaves no chance of an online backup, and the forgotten name
        // means the name must be set again from the entry.
        device(0).setMode(sim::DeviceMode::bootloader);
        forgetName(0);
        device(0).clearRecords();
        applicationLog_.lines.clear();
        selection().setTargetSelected(true, entry(0));

        const QString notRestored =
            QStringLiteral("Configuration of ") + address + QStringLiteral(" not restored: ") + test.error;
        // The run's error nests the restore error under the target's address, after a summary
        // line.
        EXPECT_EQ(flash(*service), QStringLiteral("Exception: 1 of 1 updates failed:\n") + address +
                                       QStringLiteral(": Exception: ") + notRestored);

        EXPECT_TRUE(device(0).programmed());
        EXPECT_TRUE(logged(QStringLiteral("INFO Target: ") + address + QStringLiteral(", ") + test.error));
        EXPECT_TRUE(logged(QStringLiteral("WARNING ") + notRestored))
            << applicationLog_.lines.join(u'\n').toStdString();
        // announced is only a prefix; any text after it is not compared.
        EXPECT_FALSE(applicationLog_.lines
                         .filter(QStringLiteral("INFO Target: ") + address + QStringLiteral(", ") + test.announced)
                         .isEmpty());
        // The entry's name is written back even though the restore failed, and the device ends
        // online.
        EXPECT_TRUE(logged(QStringLiteral("INFO Persist name: Sim-Device-30 on target at: ") + address));
        EXPECT_TRUE(renamedTo(0, QStringLiteral("Sim-Device-30")));
        EXPECT_EQ(deviceList().entryOf(*entry(0))->status, tidewell::DeviceStatus::online);
        // The selection is cleared so the next case selects only its own target.
        selection().clearSelected();
    }
}

TEST_F(FirmwareUpdateServiceTest, AStoredFileThatDiffersOnlyInTheDevelopmentFlagIsUploadedUnconverted) {
    const auto service = makeService();
    QByteArray own = sim::ConfigPages::defaultConfiguration();
    own[40] = 's';
    device(0).setConfiguration(own);
    // After programming, the device reports the default file with byte 9 zeroed. Since only that
    // byte differs, the backup is sent back unconverted.
    QObject::connect(&device(0), &sim::SimulatedDevice::modeChanged, &device(0), [&](sim::DeviceMode mode) {
        if (mode == sim::DeviceMode::application && device(0).programmed()) {
            QByteArray released = sim::ConfigPages::defaultConfiguration();
            released[9] = '\0';
            device(0).setConfiguration(released);
        }
    });
    selection().setTargetSelected(true, entry(0));

    EXPECT_EQ(flash(*service), QString());

    EXPECT_EQ(device(0).configuration(), own);
    EXPECT_TRUE(logged(QStringLiteral("INFO Target: ") + device(0).address().toString() +
                       QStringLiteral(", Skip conversion of the cfg file")));
}

TEST_F(FirmwareUpdateServiceTest, ATargetWhoseSchoolIsClearedDuringTheRunGetsItsOwnConfigurationBack) {
    const auto service = makeService();
    QByteArray own = sim::ConfigPages::defaultConfiguration();
    own[40] = 'o';
    device(0).setConfiguration(own);
    // The school is cleared on the first bootloader request, while the run is under way.
    clearSchoolInTheBootloader(0);
    selection().setTargetSelected(true, entry(0));

    EXPECT_EQ(flash(*service), QString());

    ASSERT_TRUE(clearing_);
    // The clearing task is awaited so its effect on the list is settled before the checks.
    await(std::move(*clearing_));
    EXPECT_TRUE(device(0).programmed());
    EXPECT_EQ(device(0).configuration(), own);
    EXPECT_TRUE(
        logged(QStringLiteral("INFO Target: ") + device(0).address().toString() + QStringLiteral(", Config restored")));
    // The entry is gone from the list, yet the backup taken before it went still restored the
    // device.
    EXPECT_EQ(deviceList().entryOf(*entry(0)), nullptr);
}

TEST_F(FirmwareUpdateServiceTest, ATargetLeftWithoutEntryOrBackupGetsTheNameItWasSelectedWith) {
    const auto service = makeService();
    // Starting in the bootloader gives no backup, and clearing the school leaves no entry, so the
    // only name left is the one the entry had when it was selected.
    device(0).setMode(sim::DeviceMode::bootloader);
    forgetName(0);
    clearSchoolInTheBootloader(0);
    selection().setTargetSelected(true, entry(0));

    const QString error = flash(*service);

    ASSERT_TRUE(clearing_);
    await(std::move(*clearing_));
    const QString address = device(0).address().toString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("Configuration of ") + address +
                               QStringLiteral(" not restored: No config file for ") + address +
                               QStringLiteral(" in DB")))
        << error.toStdString();
    EXPECT_TRUE(renamedTo(0, QStringLiteral("Sim-Device-30")));
}

TEST_F(FirmwareUpdateServiceTest, OfTwoEntriesAtOneAddressTheTargetGetsItsOwnFileAndStatus) {
    const auto service = makeService();
    // A device that was at this address before, still listed, with a file of its own stored.
    auto before = std::make_shared<tidewell::DeviceDB>(*entry(1));
    before->mac = QStringLiteral("00:1a:2b:0c:99:99");
    before->name = QStringLiteral("Moved away");
    before->ip = device(0).address();
    before->status = tidewell::DeviceStatus::offline;
    QByteArray theirs = sim::ConfigPages::defaultConfiguration();
    theirs[40] = 't';
    store(before->mac, theirs);
    std::vector<tidewell::DeviceDBPtr> listed{before};
    listed.insert(listed.end(), entries_.begin(), entries_.end());
    deviceList().setState(listed);
    QByteArray own = sim::ConfigPages::defaultConfiguration();
    own[40] = 'o';
    device(0).setConfiguration(own);
    selection().setTargetSelected(true, entry(0));

    EXPECT_EQ(flash(*service), QString());

    EXPECT_EQ(device(0).configuration(), own);
    EXPECT_EQ(deviceList().entryOf(*entry(0))->status, tidewell::DeviceStatus::online);
    // The stale entry keeps its offline status, because the run's status went only to the target's
    // own entry.
    EXPECT_EQ(before->status, tidewell::DeviceStatus::offline);
}

TEST_F(FirmwareUpdateServiceTest, ATargetWhoseBackupFailsWhileOnlineIsLeftAsItWasAndNamedInTheRunsError) {
    struct Case {
        const char *name;
        std::function<void()> breakBackup;
        QString cause;
    };
    // The download case has an empty cause, which contains() always finds, so only the prefix is
    // checked there.
    const std::vector<Case> cases{
        {"download fails",
         [this] {
             sim::ConfigFaults noFile;
             noFile.noFileName = true;
             setConfigFaults(0, noFile);
         },
         QString()},
        {"store refuses", [this] { refuseConfigFilesOf(entry(0)->mac, "database or disk is full"); },
         QStringLiteral("database or disk is full")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const auto service = makeService();
        QByteArray own = sim::ConfigPages::defaultConfiguration();
        own[40] = 'o';
        device(0).setConfiguration(own);
        test.breakBackup();
        selection().setTargetSelected(true, entry(0));
        // A second target, which must still be updated although the first fails.
        selection().setTargetSelected(true, entry(1));

        const QString error = flash(*service);

        const QString address = device(0).address().toString();
        const QString leftOut = QStringLiteral("Configuration backup of ") + address + QStringLiteral(" failed: ");
        const QStringList lines = error.split(u'\n');
        // The error has three lines: the summary, device 0's failure and device 1's "done".
        ASSERT_EQ(lines.size(), 3) << error.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Exception: 1 of 2 updates failed:"));
        EXPECT_TRUE(lines[1].startsWith(address + QStringLiteral(": Exception: ") + leftOut)) << error.toStdString();
        EXPECT_TRUE(lines[1].contains(test.cause)) << error.toStdString();
        EXPECT_EQ(lines[2], device(1).address().toString() + QStringLiteral(": done"));
        EXPECT_EQ(applicationLog_.lines.filter(QStringLiteral("WARNING ") + leftOut).size(), 1);
        // The backup failed before the trigger, so the device was never sent to update and keeps
        // its configuration, while its entry shows fail.
        EXPECT_EQ(updateTriggers(0), 0);
        EXPECT_FALSE(device(0).programmed());
        EXPECT_EQ(device(0).configuration(), own);
        EXPECT_EQ(deviceList().entryOf(*entry(0))->status, tidewell::DeviceStatus::fail);
        EXPECT_TRUE(device(1).programmed());
        // Undoes both faults so the next case starts with a working download and store.
        setConfigFaults(0, sim::ConfigFaults());
        allowConfigFiles();
        selection().clearSelected();
        applicationLog_.lines.clear();
    }
}

TEST_F(FirmwareUpdateServiceTest, ATargetThatNeverAnswersEndsOfflineAndFailsTheRunAtItsEnd) {
    const auto service = makeService();
    auto absent = std::make_shared<tidewell::DeviceDB>(*entry(1));
    absent->mac = QStringLiteral("00:1a:2b:0c:00:ff");
    // An address that no simulated device holds, added to the list as a second target.
    absent->ip = unusedAddress();
    deviceList().update({absent});
    selection().setTargetSelected(true, entry(0));
    selection().setTargetSelected(true, absent);

    const QString error = flash(*service);

    // Device 0's line comes first, then the absent target's "FWU failed".
    EXPECT_EQ(error, QStringLiteral("Exception: 1 of 2 updates failed:\n") + device(0).address().toString() +
                         QStringLiteral(": done\n") + absent->ip.toString() + QStringLiteral(": Exception: FWU failed"));
    // A target that never answered ends offline, not fail.
    EXPECT_EQ(absent->status, tidewell::DeviceStatus::offline);
    EXPECT_EQ(listedAt(device(0).address())->status, tidewell::DeviceStatus::online);
    EXPECT_FALSE(service->holdsConverter());
}

TEST_F(FirmwareUpdateServiceTest, ATargetLeftWithoutAnOutcomeWhenItsLoaderStopsSettlesAsFailed) {
    const auto service = makeService();
    auto notIpv4 = std::make_shared<tidewell::DeviceDB>(*entry(1));
    notIpv4->mac = QStringLiteral("00:1a:2b:0c:00:fe");
    // ::1 is not IPv4. The run ends without an outcome for it, and the service settles it as fail.
    notIpv4->ip = QHostAddress(QStringLiteral("::1"));
    deviceList().update({notIpv4});
    selection().setTargetSelected(true, notIpv4);

    const QString error = flash(*service);

    EXPECT_EQ(error, QStringLiteral("Exception: 1 of 1 updates failed:\n::1: Exception: FWU failed"));
    EXPECT_EQ(notIpv4->status, tidewell::DeviceStatus::fail);
}

TEST_F(FirmwareUpdateServiceTest, ATargetSelectedTwiceIsUpdatedOnce) {
    const auto service = makeService();
    selection().setTargetSelected(true, entry(0));
    selection().setTargetSelected(true, entry(0));

    EXPECT_EQ(flash(*service), QString());

    int triggers = 0;
    for (const auto &request : device(0).httpRequests()) {
        // Counts POST requests other than /upload.cgi; a target updated twice would show two.
        triggers += request.method == "POST" && request.path() != "/upload.cgi" ? 1 : 0;
    }
    EXPECT_EQ(triggers, 1);
}

TEST_F(FirmwareUpdateServiceTest, AnArchiveThatCannotBeOpenedChangesNothing) {
    // A listener kept in watching_ holds the firmware file provider, whose state is read after the
    // failed set.
    watching_.push_back(container_.listen(tidewell::firmwareFileProvider, [] {}));
    const auto service = makeService();
    EXPECT_EQ(std::get<QString>(filter().state().at(tidewell::DeviceListFilterKeys::firmwareFilter)),
              QStringLiteral("1a2b"));
    selection().setTargetSelected(true, entry(0));
    const tidewell::FirmwareData missing(QStringLiteral("gone.cua"), documents_.filePath(QStringLiteral("gone.cua")),
                                         ks::CuaInfo{0x1a2, {}});

    // The missing file throws, and the filter, the selection and the set file all stay as they
    // were.
    EXPECT_THROW(service->setFirmwareFile(missing), ks::Exception);

    EXPECT_EQ(std::get<QString>(filter().state().at(tidewell::DeviceListFilterKeys::firmwareFilter)),
              QStringLiteral("1a2b"));
    EXPECT_EQ(selection().selectedTargets().size(), 1u);
    EXPECT_EQ(container_.read(tidewell::firmwareFileProvider)->state()->filename, QStringLiteral("fw.cua"));

    // Clearing the file drops the filter and the selection, after which a run fails at once with
    // kNoArchive.
    service->setFirmwareFile(std::nullopt);
    EXPECT_FALSE(filter().state().contains(tidewell::DeviceListFilterKeys::firmwareFilter));
    EXPECT_TRUE(selection().selectedTargets().empty());
    try {
        await(service->flashTargets());
        ADD_FAILURE() << "a run without an archive started";
    } catch (const ks::Exception &error) {
        EXPECT_EQ(error.message(), tidewell::FirmwareUpdateService::kNoArchive);
    }
}

TEST_F(FirmwareUpdateServiceTest, OnlyTheLatestProgressStreamAndEveryStatusViewHearTheRun) {
    const auto service = makeService();
    const QHostAddress address = device(0).address();
    int first = 0;
    int second = 0;
    int statuses = 0;
    // Each addProgressStreamFor call for an address replaces the earlier stream, so only the
    // second listener counts. Status streams are shared: every call returns the same stream.
    const ks::Subscription a = service->addProgressStreamFor(address)->listen([&](const auto &) { ++first; });
    const ks::Subscription b = service->addProgressStreamFor(address)->listen([&](const auto &) { ++second; });
    EXPECT_EQ(service->addStatusStreamFor(address), service->addStatusStreamFor(address));
    const ks::Subscription c = service->addStatusStreamFor(address)->listen([&](const auto &) { ++statuses; });
    selection().setTargetSelected(true, entry(0));

    EXPECT_EQ(flash(*service), QString());

    EXPECT_EQ(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_GT(statuses, 0);
}

TEST(FirmwareDataTest, TheFilterAndVerifyTextsPadTheTypeToFourDigits) {
    // 0x1a2 is padded to "01a2" in both the filter text and the verify text.
    const tidewell::FirmwareData data(QStringLiteral("fw.cua"), QStringLiteral("/x/fw.cua"), ks::CuaInfo{0x1a2, {}});
    EXPECT_EQ(data.deviceTypeText(), QStringLiteral("01a2"));
    EXPECT_EQ(data.toString(), QStringLiteral("Filename:\n fw.cua \n\nDevice hw id:\n0x01a2\n"));
}

} // namespace
