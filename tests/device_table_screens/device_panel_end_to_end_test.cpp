#include "device_table_screen_fixture.h"

#include "tools/device_sim/src/simulated_network.h"

#include "capture_window.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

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

    void useDocumentsFolder(const QString &path) {
        const QString config = home_.filePath(QStringLiteral("xdg"));
        ASSERT_TRUE(QDir().mkpath(config));
        QFile dirs(QDir(config).filePath(QStringLiteral("user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        QTextStream(&dirs) << "XDG_DOCUMENTS_DIR=\"" << path << "\"\n";
        dirs.close();
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
    }

    QString macAt(int i) { return network_.device(i).identity().mac.toLower(); }
    static QHostAddress host(int n) { return sim::SimulatedNetwork::hostAddress(n); }

    sim::SimulatedNetwork network_{4, 9};
    QString documents_;
};

TEST_F(DevicePanelEndToEndTest, ScannedDevicesAreSortedShownWithTheirConfigurationAndExported) {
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
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("show-column")));
    click(shownItem(QStringLiteral("applyButton")));
    ASSERT_TRUE(waitFor([&] { return cellText(macAt(0), QStringLiteral("cfgVer")) != nullptr; }));
    EXPECT_TRUE(waitFor([&] { return !findObject(QStringLiteral("optionsPopUp"))->property("visible").toBool(); }));
    EXPECT_EQ(cell(macAt(0), QStringLiteral("cfgVer")), QStringLiteral("5"));
    EXPECT_EQ(colourOf(cellText(macAt(0), QStringLiteral("cfgVer"))), QColor(QStringLiteral("#F44336")));
    EXPECT_NE(colourOf(cellText(macAt(1), QStringLiteral("cfgVer"))), QColor(QStringLiteral("#F44336")));
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("device-table")));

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
}

} // namespace
