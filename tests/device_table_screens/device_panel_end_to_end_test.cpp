#include "device_table_screen_fixture.h"

#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_timings_provider.h"

#include "tools/device_sim/src/bootloader_codes.h"
#include "tools/device_sim/src/simulated_network.h"

#include "capture_window.h"
#include "fast_bootloader_timings.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

namespace {

using namespace std::chrono_literals;

// One school over hosts 9 to 12: two "KS-SIM" devices (host 9 with a development configuration),
// a "KS-BASE2" and a device in its bootloader.
class DevicePanelEndToEndTest : public DeviceTableScreenTest {
protected:
    void SetUp() override {
        changeIdentity(0, [](sim::DeviceIdentity &identity) { identity.cfgVer = QStringLiteral("8005"); });
        changeIdentity(2, [](sim::DeviceIdentity &identity) { identity.type = QStringLiteral("KS-BASE2"); });
        network_.device(3).setMode(sim::DeviceMode::bootloader);
        network_.start();
        DeviceTableScreenTest::SetUp();
        documents_ = home_.filePath(QStringLiteral("MyDocuments"));
        ASSERT_TRUE(QDir().mkpath(documents_));
        useDocumentsFolder(documents_);
    }

    void TearDown() override {
        EXPECT_TRUE(waitFor([&] { return !find(QStringLiteral("homeScreen"))->property("busy").toBool(); }, 30s));
        DeviceTableScreenTest::TearDown();
        qunsetenv("XDG_CONFIG_HOME");
        network_.stop();
    }

    void changeIdentity(int i, const std::function<void(sim::DeviceIdentity &)> &change) {
        sim::DeviceIdentity identity = network_.device(i).identity();
        change(identity);
        network_.device(i).setIdentity(identity);
    }


    bool noToolTipShown() const {
        for (QObject *root : {static_cast<QObject *>(window_), static_cast<QObject *>(engine_.get())}) {
            for (const QObject *tip : root->findChildren<QObject *>()) {
                if (tip->inherits("QQuickToolTip") && tip->property("visible").toBool()) {
                    return false;
                }
            }
        }
        return true;
    }

    QString macAt(int i) { return network_.device(i).identity().mac.toLower(); }
    // The MAC the device's row is listed by: a bootloader reports only the last four bytes.
    QString listedMac(int i) {
        for (const QString &listed : rowMacs()) {
            if (macAt(i).endsWith(listed)) {
                return listed;
            }
        }
        return QString();
    }
    static QHostAddress host(int n) { return sim::SimulatedNetwork::hostAddress(n); }

    sim::SimulatedNetwork network_{4, 9};
    QString documents_;
};

TEST_F(DevicePanelEndToEndTest, ScannedDevicesAreSortedShownExportedRenamedReleasedAndOpened) {
    // 1. A scan through the discovery panel lists every device highlighted.
    const qint64 school = storeSchool(QStringLiteral("North"), host(9), host(12));
    auto stored = testing_support::runUntilDone(tidewell::objectbox()->schoolBox.get(school));
    stored->isSelected = true;
    testing_support::runUntilDone(tidewell::objectbox()->schoolBox.put(stored));
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("new_scan"))->isEnabled(); }));
    click(find(QStringLiteral("new_scan")));
    ASSERT_TRUE(waitFor([&] { return headerText() == QStringLiteral("4 of 4 devices highlighted"); }, 30s))
        << headerText().toStdString();
    ASSERT_TRUE(waitFor([&] {
        return !shownItems([](const QQuickItem *item) {
                    return item->objectName() == QStringLiteral("statusText") &&
                           item->property("text").toString() == QStringLiteral("Boot");
                }).isEmpty();
    }));

    // 2. Sorted by address as numbers: .9 before .10.
    click(heading(QStringLiteral("ip")));
    ASSERT_TRUE(waitFor([&] { return rowMacs().mid(0, 2) == QStringList{macAt(0), macAt(1)}; }))
        << rowMacs().join(u',').toStdString();
    EXPECT_TRUE(arrowOn(QStringLiteral("ip")));

    // 3. "Config Version" added through the dialog: the development version in red.
    click(find(QStringLiteral("columnOptionsButton")));
    ASSERT_TRUE(waitFor([&] { return findObject(QStringLiteral("optionsPopUp"))->property("opened").toBool(); }));
    const auto ticked = [&] {
        const QQuickItem *box = shownItem(QStringLiteral("columnOptionBox:cfgVer"));
        return box != nullptr && box->property("checked").toBool();
    };
    ASSERT_NE(shownItem(QStringLiteral("columnOptionBox:cfgVer")), nullptr);
    if (!ticked()) {
        click(shownItem(QStringLiteral("columnOptionBox:cfgVer")));
    }
    ASSERT_TRUE(waitFor(ticked));
    // For the picture: the pointer rests on the dialog's empty foot, so no tool tip stays up.
    QTest::mouseMove(window_, QPoint(window_->width() / 2, window_->height() / 2 + 230));
    ASSERT_TRUE(waitFor([&] { return noToolTipShown(); }));
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("show-column")));
    click(shownItem(QStringLiteral("applyButton")));
    ASSERT_TRUE(waitFor([&] { return cellText(macAt(0), QStringLiteral("cfgVer")) != nullptr; }));
    EXPECT_TRUE(waitFor([&] { return !findObject(QStringLiteral("optionsPopUp"))->property("visible").toBool(); }));
    EXPECT_EQ(cell(macAt(0), QStringLiteral("cfgVer")), QStringLiteral("5"));
    EXPECT_EQ(colourOf(cellText(macAt(0), QStringLiteral("cfgVer"))), QColor(QStringLiteral("#F44336")));
    EXPECT_NE(colourOf(cellText(macAt(1), QStringLiteral("cfgVer"))), QColor(QStringLiteral("#F44336")));

    // 4. The export's path goes to the clipboard; the file starts with the header row.
    click(find(QStringLiteral("exportButton")));
    const QString path = QDir(documents_).filePath(QStringLiteral("export.csv"));
    ASSERT_TRUE(waitFor([&] { return messageArea().actionLabel() == QStringLiteral("Copy path"); }));
    EXPECT_EQ(messageArea().message(), path);
    messageArea().pressAction();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
    QFile file(QGuiApplication::clipboard()->text());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString firstLine = QString::fromUtf8(file.readLine()).trimmed();
    EXPECT_TRUE(firstLine.startsWith(QStringLiteral("School ID"))) << firstLine.toStdString();
    EXPECT_TRUE(firstLine.contains(QStringLiteral("Config Version"))) << firstLine.toStdString();

    // 5. A "KS-SIM" renamed with the pencil and Enter: the device takes the name, the row shows it.
    startRename(macAt(1), QStringLiteral("Hall"));
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return network_.device(1).identity().name == QStringLiteral("Hall"); }, 10s));
    EXPECT_TRUE(waitFor([&] { return cell(macAt(1), QStringLiteral("name")) == QStringLiteral("Hall"); }, 10s))
        << cell(macAt(1), QStringLiteral("name")).toStdString();

    // 6. The bootloader device, listed by the MAC suffix its loader reports, leaves it: the
    // indicator, while the device holds its answer to the online check, then "Online" with a green dot.
    sim::SimulatedWebServer &web = network_.device(3).webServer();
    web.holdAnswers();
    click(inRow(listedMac(3), QStringLiteral("exitBootloaderButton")));
    EXPECT_TRUE(waitFor([&] { return web.heldAnswers() > 0; }, 20s));
    EXPECT_NE(inRow(listedMac(3), QStringLiteral("bootloaderExitSpinner")), nullptr);
    web.releaseAnswers();
    EXPECT_TRUE(waitFor([&] { return textOf(inRow(listedMac(3), QStringLiteral("statusText"))) == QStringLiteral("Online"); },
                        30s));
    EXPECT_EQ(colourOf(inRow(listedMac(3), QStringLiteral("statusDot"))), QColor(QStringLiteral("#4CAF50")));

    // 7. An online device's page opens at its address.
    ASSERT_TRUE(waitFor([&] { return inRow(macAt(0), QStringLiteral("devicePageButton")) != nullptr; }));
    click(inRow(macAt(0), QStringLiteral("devicePageButton")));
    ASSERT_TRUE(waitFor([&] { return !urlLauncher_->opened.isEmpty(); }));
    EXPECT_EQ(urlLauncher_->opened, QList<QUrl>{QUrl(QStringLiteral("http://%1/").arg(host(9).toString()))});
}

} // namespace

namespace {

using namespace std::chrono_literals;
using tidewell::DeviceStatus;

// Eight devices in one school with a two-file firmware chosen for "KS-SIM": three highlighted
// "KS-SIM" rows (one a simulated device being updated, one with a development configuration)
// above five dimmed ones in the other states.
class SeededTableEndToEndTest : public DeviceTableScreenTest {
protected:
    struct Row {
        Seed seed;
        DeviceStatus status;
    };

    void SetUp() override {
        sim::DeviceIdentity identity = network_.device(0).identity();
        identity.bootloader.devTypeId = kSimType;
        network_.device(0).setIdentity(identity);
        network_.device(0).setRestartDelay(20ms);
        network_.start();
        DeviceTableScreenTest::SetUp();
        shrinkPauses();
        const qint64 school = storeSchool(QStringLiteral("North"));
        const std::vector<Row> seeded{
            {{mac(1), QStringLiteral("Hall"), QStringLiteral("KS-SIM"), QStringLiteral("10.0.0.11")}, DeviceStatus::online},
            {{identity.mac.toLower(), QStringLiteral("Gym"), QStringLiteral("KS-SIM"), network_.device(0).address().toString()},
             DeviceStatus::online},
            {{mac(3), QStringLiteral("Library"), QStringLiteral("KS-SIM"), QStringLiteral("10.0.0.13"),
              QStringLiteral("8005")},
             DeviceStatus::offline},
            {{mac(4), QStringLiteral("Base"), QStringLiteral("KS-BASE2"), QStringLiteral("10.0.0.14")}, DeviceStatus::bootloader},
            {{mac(5), QStringLiteral("Amp north"), QStringLiteral("KS-AMP4"), QStringLiteral("10.0.0.15")}, DeviceStatus::fail},
            {{mac(6), QStringLiteral("Amp south"), QStringLiteral("KS-AMP4"), QStringLiteral("10.0.0.16")},
             DeviceStatus::configuration},
            {{mac(7), QStringLiteral("Base 2"), QStringLiteral("KS-BASE2"), QStringLiteral("10.0.0.17")}, DeviceStatus::online},
            {{mac(8), QStringLiteral("Spare"), QStringLiteral("KS-AMP4"), QStringLiteral("10.0.0.18")}, DeviceStatus::unknown},
        };
        for (const Row &row : seeded) {
            devices_.push_back(storeDevice(school, row.seed));
        }
        showFields({QStringLiteral("cfgVer")});
        loadDevices(int(seeded.size()));
        for (std::size_t i = 0; i < seeded.size(); ++i) {
            deviceList().setDeviceStatus({devices_[i]}, seeded[i].status);
        }
        chooseFirmware(2, 60);
    }

    void TearDown() override {
        EXPECT_TRUE(waitFor([&] { return !find(QStringLiteral("homeScreen"))->property("busy").toBool(); }, 60s));
        DeviceTableScreenTest::TearDown();
        network_.stop();
    }

    // The loader's own limits on every answer: on a loaded machine an answer read after a shrunk
    // one is asked for again, and a repeated first frame would be held as the second. Only the
    // pauses are shrunk.
    void shrinkPauses() {
        tidewell::FirmwareUpdateTimings timings;
        timings.loader.mcfwu.retry = testing_support::fastBootloaderTimings().retry;
        // Attempts enough to outlast any hold (see holdAtTheFirstFilesSecondFrame).
        timings.loader.mcfwu.programAttempts = 600;
        timings.restorePause = 10ms;
        container_.read(tidewell::firmwareUpdateTimingsProvider)->setState(timings);
    }

    // The updated device takes no notice of the first file's second frame, nor of its repeats,
    // until released: the run stays at "1 of 2" for as long as the window is checked and pictured.
    void holdAtTheFirstFilesSecondFrame() {
        sim::SimulatedDevice &device = network_.device(0);
        QObject::connect(&device, &sim::SimulatedDevice::bootloaderRequestReceived, &device,
                         [this, &device](const sim::BootloaderRequest &request) {
                             if (request.command == sim::BootloaderCommand::programFlash && ++programFrames_ == 2) {
                                 sim::BootloaderFaults silent;
                                 silent.silent = true;
                                 device.setBootloaderFaults(silent);
                             }
                         });
    }
    void release() { network_.device(0).setBootloaderFaults({}); }

    static QString mac(int n) { return QStringLiteral("00:00:00:00:00:0%1").arg(n); }
    QString gym() const { return devices_[1]->mac; }

    sim::SimulatedNetwork network_{1, 50};
    std::vector<tidewell::DeviceDBPtr> devices_;
    int programFrames_ = 0;
};

TEST_F(SeededTableEndToEndTest, EveryKindOfRowShowsWhileOneDeviceIsUpdated) {
    ASSERT_TRUE(waitFor([&] { return headerText() == QStringLiteral("3 of 8 devices highlighted"); }))
        << headerText().toStdString();
    click(shownItem(QStringLiteral("rowCheckBox"), row(gym())));
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("update_firmware"))->isEnabled(); }));
    holdAtTheFirstFilesSecondFrame();
    click(find(QStringLiteral("update_firmware")));
    ASSERT_TRUE(waitFor([&] { return programFrames_ >= 2; }, 30s));
    ASSERT_TRUE(waitFor([&] { return textOf(inRow(gym(), QStringLiteral("liveFiles"))) == QStringLiteral("1 of 2"); }));
    // The first file's first frame of 20 records written, of its 60.
    const QQuickItem *bar = inRow(gym(), QStringLiteral("liveBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_DOUBLE_EQ(bar->property("value").toDouble(), 20.0 / 60.0);
    QTest::mouseMove(window_, QPoint(window_->width() / 2, window_->height() - 100));
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("device-table")));

    EXPECT_EQ(rowMacs().mid(0, 3), (QStringList{mac(1), gym(), mac(3)}));
    EXPECT_TRUE(shownItem(QStringLiteral("rowCheckBox"), row(gym()))->property("checked").toBool());
    const std::vector<std::pair<QString, QString>> dots{
        {mac(1), QStringLiteral("#4CAF50")}, {mac(3), QStringLiteral("#448AFF")},
        {mac(5), QStringLiteral("#F44336")}, {mac(6), QStringLiteral("#FFC107")}};
    for (const auto &[device, colour] : dots) {
        EXPECT_EQ(colourOf(inRow(device, QStringLiteral("statusDot"))), QColor(colour)) << device.toStdString();
    }
    EXPECT_NE(inRow(gym(), QStringLiteral("liveStatusDot")), nullptr);
    EXPECT_NE(inRow(mac(4), QStringLiteral("exitBootloaderButton")), nullptr);
    EXPECT_EQ(cell(mac(3), QStringLiteral("cfgVer")), QStringLiteral("5"));
    EXPECT_EQ(colourOf(cellText(mac(3), QStringLiteral("cfgVer"))), QColor(QStringLiteral("#F44336")));

    // Released, the device takes the rest of the first file and restarts into its application,
    // where the second file's boot information goes unanswered: the step's word replaces the files
    // and the bar.
    release();
    const auto step = [&] { return textOf(inRow(gym(), QStringLiteral("liveStep"))); };
    EXPECT_TRUE(waitFor([&] {
        return step() == QStringLiteral("Wait") && inRow(gym(), QStringLiteral("liveFiles")) == nullptr &&
               inRow(gym(), QStringLiteral("liveBar")) == nullptr;
    }, 30s)) << step().toStdString() << " " << textOf(inRow(gym(), QStringLiteral("liveFiles"))).toStdString();

    // Back in its bootloader, as a device with more files to take comes back, it takes the second
    // file and the run goes on to its end.
    network_.device(0).setMode(sim::DeviceMode::bootloader);
    EXPECT_TRUE(waitFor([&] { return !find(QStringLiteral("homeScreen"))->property("busy").toBool(); }, 60s));
    EXPECT_EQ(inRow(gym(), QStringLiteral("liveStatusDot")), nullptr);
    EXPECT_TRUE(waitFor([&] { return textOf(inRow(gym(), QStringLiteral("statusText"))) == QStringLiteral("Online"); }));
}

} // namespace
