#pragma once

#include "ks_tidewell_app/src/common_widgets/seams/file_picker.h"
#include "ks_tidewell_app/src/features/configuration/application/configuration_file.h"
#include "ks_tidewell_app/src/features/configuration/application/configuration_timings_provider.h"
#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/database/domain/device_db.h"
#include "ks_tidewell_app/src/features/database/domain/school_db.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_filter.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_service.h"
#include "ks_tidewell_app/src/features/discovery/data/ks_device_repository.h"
#include "ks_tidewell_app/src/features/discovery/data/scanner_timings_provider.h"
#include "ks_tidewell_app/src/features/error_notices/presentation/snack_bar_host.h"
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_file.h"
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_timings_provider.h"
#include "ks_tidewell_app/src/utils/ipv4_extensions.h"

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/async/detached_task.h"

#include "tools/device_sim/src/config_pages.h"
#include "tools/device_sim/src/cua_builder.h"
#include "tools/device_sim/src/firmware_image_builder.h"
#include "tools/device_sim/src/simulated_network.h"

#include "fast_bootloader_timings.h"
#include "log_capture.h"
#include "run_until_done.h"
#include "screen_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// Holds each pick until the test answers it, as an open file dialog does.
class HeldFilePicker : public tidewell::FilePicker {
public:
    QCoro::Task<std::optional<tidewell::PickedFile>> pick(tidewell::FileTypeGroup) override {
        auto pending = std::make_shared<ks::Completer<std::optional<tidewell::PickedFile>>>();
        pending_.push_back(pending);
        std::optional<tidewell::PickedFile> answer = co_await *pending;
        // Whoever asked goes on from here within this same resumption.
        ++delivered;
        co_return answer;
    }

    bool asked() const { return !pending_.empty(); }
    int delivered = 0;

    void answer(const QString &path) {
        for (const auto &pending : std::exchange(pending_, {})) {
            pending->complete(tidewell::PickedFile{QFileInfo(path).fileName(), path});
        }
    }

private:
    std::vector<std::shared_ptr<ks::Completer<std::optional<tidewell::PickedFile>>>> pending_;
};

// The real window with both file panels, over a real store and core. Run timings are shrunk
// through their holders; files are written to a temporary folder and handed out by the queued
// picker; snack bars and "presentation" lines are recorded. The device list and filter are
// watched as the device table does.
class FileSelectorScreenTest : public testing_support::ScreenTest {
protected:
    static constexpr quint16 kSimType = 0x0a1b;
    static constexpr std::chrono::milliseconds kShortWait{300};

    void SetUp() override {
        ks::Logger::setHierarchicalLoggingEnabled(true);
        setRunTimings();
        ScreenTest::SetUp();
        watching_.push_back(container_.listen(tidewell::deviceListProvider, [] {}));
        watching_.push_back(container_.listen(tidewell::deviceListFilterProvider, [] {}));
        QObject::connect(&messageArea(), &tidewell::SnackBarHost::shownChanged, [this] {
            if (messageArea().showing()) {
                snackBars_.append(messageArea().message());
            }
        });
    }

    void TearDown() override {
        EXPECT_TRUE(waitFor([&] { return !running(); }, std::chrono::seconds(30)));
        // A configured device is refreshed in the background; let it end first.
        EXPECT_TRUE(waitFor([] { return ks::runningDetachedTasks() == 0; }, std::chrono::seconds(30)));
        watching_.clear();
        ScreenTest::TearDown();
    }

    // Read as the services are made, before the window.
    virtual void setRunTimings() { shrinkRunTimings(); }

    void shrinkRunTimings() {
        using namespace std::chrono_literals;
        tidewell::FirmwareUpdateTimings firmware;
        firmware.loader.mcfwu = testing_support::fastBootloaderTimings();
        firmware.loader.bootInfoTimeout = 50ms;
        firmware.loader.http = ks::HttpTimeouts{100ms, 500ms};
        firmware.restorePause = 10ms;
        firmware.restoreOnlineAttempts = 20;
        firmware.online.request.timeouts = ks::HttpTimeouts{100ms, 300ms};
        firmware.rename.request.timeouts = ks::HttpTimeouts{300ms, 300ms};
        firmware.mccfg.timeouts = ks::HttpTimeouts{300ms, 1000ms};
        container_.read(tidewell::firmwareUpdateTimingsProvider)->setState(firmware);
        tidewell::ConfigurationTimings configuration;
        configuration.settle = 10ms;
        configuration.onlineAttempts = 20;
        configuration.online.request.timeouts = ks::HttpTimeouts{100ms, 300ms};
        configuration.rename.request.timeouts = ks::HttpTimeouts{300ms, 300ms};
        configuration.mccfg.timeouts = ks::HttpTimeouts{300ms, 1000ms};
        container_.read(tidewell::configurationTimingsProvider)->setState(configuration);
        ks::ScannerTimings scanner;
        scanner.cnap.query = kShortWait;
        scanner.cnap.web = ks::HttpTimeouts{kShortWait, kShortWait};
        scanner.bootInfoTimeout = kShortWait;
        container_.read(tidewell::scannerTimingsProvider)->setState(scanner);
    }

    // For runs to simulated devices that answer. The devices answer from this thread's loop, which
    // a loaded machine can hold up past a shrunk limit and so turn an answer into none: the limits
    // on answers are the program's own, only the pauses stay short. Scans and the refresh after a
    // run get the scanner's own waits too.
    void giveFirmwareRunsTheProgramsLimits() {
        using namespace std::chrono_literals;
        tidewell::FirmwareUpdateTimings firmware;
        firmware.restorePause = 10ms;
        container_.read(tidewell::firmwareUpdateTimingsProvider)->setState(firmware);
        container_.read(tidewell::scannerTimingsProvider)->setState(ks::ScannerTimings{});
    }
    void giveConfigurationRunsTheProgramsLimits() {
        using namespace std::chrono_literals;
        tidewell::ConfigurationTimings configuration;
        configuration.settle = 10ms;
        container_.read(tidewell::configurationTimingsProvider)->setState(configuration);
        container_.read(tidewell::scannerTimingsProvider)->setState(ks::ScannerTimings{});
    }

    // Files the picker hands out.
    QString writeFile(const QString &name, const QByteArray &bytes) {
        const QString path = QDir(home_.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Two firmware files for the type.
    QString writeArchive(const QString &name, quint16 type = kSimType) {
        return writeFile(name, sim::CuaBuilder()
                                   .info(type)
                                   .entry(QStringLiteral("a.bin"), sim::FirmwareImageBuilder().records(6).build())
                                   .entry(QStringLiteral("b.bin"), sim::FirmwareImageBuilder().records(6).build())
                                   .build());
    }
    // The simulated hardware's configuration, body bytes all `fill`, revision 18 for development.
    QString writeConfiguration(const QString &name, char fill = 'A') {
        QByteArray bytes = sim::ConfigPages::defaultConfiguration();
        bytes.replace(12, bytes.size() - 12, QByteArray(bytes.size() - 12, fill));
        bytes[8] = 18;
        bytes[9] = static_cast<char>(0x80);
        return writeFile(name, bytes);
    }
    QByteArray bytesOf(const QString &path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    void queuePick(const QString &path) {
        filePicker_->answers.push_back(tidewell::PickedFile{QFileInfo(path).fileName(), path});
    }
    void queueCancelledPick() { filePicker_->answers.push_back(std::nullopt); }

    // A stored school over the hosts, and its devices listed as a scan leaves them.
    qint64 storeSchool(int first, int last) {
        auto school = std::make_shared<tidewell::SchoolDB>();
        school->name = QStringLiteral("Sim school");
        school->startIP = tidewell::InternetAddressExtension::toInt(sim::SimulatedNetwork::hostAddress(first));
        school->endIP = tidewell::InternetAddressExtension::toInt(sim::SimulatedNetwork::hostAddress(last));
        school->isSelected = true;
        testing_support::runUntilDone(tidewell::objectbox()->schoolBox.put(school));
        return school->schoolId;
    }
    tidewell::DeviceDBPtr storeDevice(qint64 schoolId, int host, const QString &type, const QString &hwdevtype,
                                      std::optional<QString> cfgVer = std::nullopt) {
        auto device = std::make_shared<tidewell::DeviceDB>();
        device->mac = QStringLiteral("00:11:22:33:44:%1").arg(host, 2, 10, QLatin1Char('0'));
        device->name = QStringLiteral("Device %1").arg(host);
        device->type = type;
        device->hwdevtype = hwdevtype;
        device->cfgVer = cfgVer;
        device->fwVer = QStringLiteral("1.0.0");
        device->caclVer = QStringLiteral("0.1");
        device->schoolRef = schoolId;
        device->school.setTargetId(schoolId);
        device->ip = sim::SimulatedNetwork::hostAddress(host);
        device->renameApi = QStringLiteral("/cfg/devname.cgi");
        device->status = tidewell::DeviceStatus::online;
        testing_support::runUntilDone(tidewell::objectbox()->deviceBox.put(device));
        return device;
    }
    void loadDeviceList(std::size_t expected) {
        container_.read(tidewell::deviceRepositoryProvider)->initFromDB();
        ASSERT_TRUE(waitFor([&] { return listed().size() == expected; }));
    }
    std::vector<tidewell::DeviceDBPtr> listed() {
        const auto &list = container_.read(tidewell::deviceListProvider)->state();
        return std::vector<tidewell::DeviceDBPtr>(list.begin(), list.end());
    }
    tidewell::DeviceDBPtr listedAt(int host) {
        for (const auto &device : listed()) {
            if (device->ip == sim::SimulatedNetwork::hostAddress(host)) {
                return device;
            }
        }
        return nullptr;
    }
    void select(const tidewell::DeviceDBPtr &device) {
        container_.read(tidewell::deviceListServiceProvider)->setTargetSelected(true, device);
    }
    std::size_t selectedCount() {
        return container_.read(tidewell::deviceListServiceProvider)->selectedTargets().size();
    }
    bool filterHas(const QString &key) {
        return container_.read(tidewell::deviceListFilterProvider)->state().count(key) > 0;
    }
    std::optional<tidewell::FirmwareData> chosenFirmware() {
        return container_.read(tidewell::firmwareFileProvider)->state();
    }

    // The verify dialog ("firmwareInfoDialog" or "configurationInfoDialog") is open.
    bool dialogOpen(const QString &name) const {
        const QObject *dialog = findObject(name);
        return dialog != nullptr && dialog->property("opened").toBool();
    }
    QString dialogText(const QString &name) const { return textOf(find(name + QStringLiteral("Text"))); }
    // Answers the open dialog with "Cancel" or "Select" and waits until it has closed.
    void answerDialog(const QString &name, const QString &button) {
        ASSERT_TRUE(waitFor([&] { return dialogOpen(name); }));
        click(find(name + button));
        ASSERT_TRUE(waitFor([&] { return !dialogOpen(name) && !findObject(name)->property("visible").toBool(); }));
    }

    bool enabled(const QString &objectName) const {
        const QQuickItem *item = find(objectName);
        return item != nullptr && item->isEnabled();
    }
    static QString textOf(const QQuickItem *item) {
        return item == nullptr ? QString() : item->property("text").toString();
    }
    bool shown(const QString &objectName) const { return findVisible(objectName) != nullptr; }

    // With the pointer over the panel's "Update" ("Firmware" or "Config"), its "Select device(s)"
    // tooltip comes to be shown or hidden as expected (a hidden one fades out first).
    bool selectDevicesTipBecomes(const QString &panel, bool expected) {
        hoverAnew(find(QStringLiteral("update") + panel + QStringLiteral("Area")));
        const QObject *tip = findObject(QStringLiteral("update") + panel + QStringLiteral("ToolTip"));
        return tip != nullptr && waitFor([&] { return tip->property("visible").toBool() == expected; });
    }

    bool running() const { return find(QStringLiteral("homeScreen"))->property("busy").toBool(); }
    // Every choose, update and shown remove button is disabled.
    bool panelsLocked() const {
        for (const char *name : {"firmwareFileRemove", "configurationFileRemove"}) {
            if (const QQuickItem *remove = findVisible(QString::fromLatin1(name)); remove && remove->isEnabled()) {
                return false;
            }
        }
        return !enabled(QStringLiteral("select_firmware")) && !enabled(QStringLiteral("update_firmware")) &&
               !enabled(QStringLiteral("select_config")) && !enabled(QStringLiteral("update_config"));
    }

    void switchTab(const QString &tabButton) {
        click(find(tabButton));
        ASSERT_TRUE(waitFor([&] { return find(tabButton)->property("checked").toBool(); }));
    }

    QStringList snackBars_;
    std::vector<ks::Subscription> watching_;
    testing_support::LogCapture presentationLog_{QStringLiteral("presentation")};
};
