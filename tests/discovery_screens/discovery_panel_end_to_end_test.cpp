#include "discovery_screen_fixture.h"

#include "ks_tidewell_app/src/features/database/domain/device_status.h"

#include "capture_window.h"

#include <algorithm>
#include <map>

namespace {

using namespace std::chrono_literals;
using tidewell::DeviceStatus;

// School A: hosts 20 to 22, the last one in its bootloader. School B: host 23. School C: hosts
// 100 to 199, where nothing answers.
class DiscoveryPanelEndToEndTest : public DiscoveryScreenTest {
protected:
    void SetUp() override {
        network_.device(2).setMode(sim::DeviceMode::bootloader);
        network_.start();
        DiscoveryScreenTest::SetUp();
    }

    void TearDown() override {
        EXPECT_TRUE(waitFor([&] { return !running(); }, 30s));
        DiscoveryScreenTest::TearDown();
        network_.stop();
    }

    bool running() const { return find(QStringLiteral("homeScreen"))->property("busy").toBool(); }

    void addSchoolThroughTheForm(const QString &name, int first, int last) {
        const qsizetype before = rows().size();
        typeInto(QStringLiteral("schoolName"), name);
        typeInto(QStringLiteral("startIp"), host(first).toString());
        typeInto(QStringLiteral("endIp"), host(last).toString());
        click(findVisible(QStringLiteral("addSchoolButton")));
        ASSERT_TRUE(waitFor([&] { return rows().size() == before + 1; })) << name.toStdString();
    }

    qint64 idOfRowNamed(const QString &name) const {
        for (QQuickItem *shown : rows()) {
            if (textOf(find(QStringLiteral("nameText"), shown)) == name) {
                return shown->objectName().section(u':', 1).toLongLong();
            }
        }
        return 0;
    }

    // Clicks the box and waits until the store has the new flag and the row shows it.
    void setTicked(qint64 schoolId, bool ticked) {
        if (inRow(schoolId, QStringLiteral("selectedCheckBox"))->property("checked").toBool() != ticked) {
            click(inRow(schoolId, QStringLiteral("selectedCheckBox")));
        }
        ASSERT_TRUE(waitFor([&] {
            return testing_support::runUntilDone(tidewell::objectbox()->schoolBox.get(schoolId))->isSelected == ticked &&
                   row(schoolId) != nullptr &&
                   inRow(schoolId, QStringLiteral("selectedCheckBox"))->property("checked").toBool() == ticked;
        }));
    }

    std::map<QString, DeviceStatus> statuses() {
        std::map<QString, DeviceStatus> byAddress;
        for (const auto &device : listed()) {
            byAddress[device->ip.toString()] = device->status;
        }
        return byAddress;
    }

    sim::SimulatedNetwork network_{4, 20};
};

TEST_F(DiscoveryPanelEndToEndTest, SchoolsAreAddedScannedRefreshedCancelledAndDeleted) {
    // 1. Three schools through the form; A and B take part in scans, C's devices are hidden.
    // The picture shows a taller box than the one the panel starts with.
    dragHandleBy(60);
    addSchoolThroughTheForm(QStringLiteral("School A"), 20, 22);
    addSchoolThroughTheForm(QStringLiteral("School B"), 23, 23);
    addSchoolThroughTheForm(QStringLiteral("School C"), 100, 199);
    const qint64 a = idOfRowNamed(QStringLiteral("School A"));
    const qint64 b = idOfRowNamed(QStringLiteral("School B"));
    const qint64 c = idOfRowNamed(QStringLiteral("School C"));
    ASSERT_TRUE(a != 0 && b != 0 && c != 0);
    setTicked(a, true);
    setTicked(b, true);
    click(inRow(c, QStringLiteral("visibilityButton")));
    ASSERT_TRUE(waitFor([&] { return hiddenSchools() == tidewell::HiddenSchoolIds{c} && row(c) != nullptr; }));
    // The picture also shows a refused range.
    typeInto(QStringLiteral("startIp"), QStringLiteral("10.0.1.1"));
    typeInto(QStringLiteral("endIp"), QStringLiteral("10.0.0.255"));
    ASSERT_EQ(messageUnder(QStringLiteral("endIp")), QStringLiteral("Invalid range"));
    ASSERT_TRUE(waitFor([&] { return findVisible(QStringLiteral("discoverySchoolWidget"))->height() == 200; }));

    // 2. A new scan locks the tabs, fills the ring and finds the four devices.
    std::vector<tidewell::DiscoveryProgress> progress;
    const ks::Subscription watchingProgress = container_.read(tidewell::deviceRepositoryProvider)
                                                  ->discoveryProgress()
                                                  .listen([&](const tidewell::DiscoveryProgress &record) {
                                                      progress.push_back(record);
                                                  });
    click(find(QStringLiteral("new_scan")));
    ASSERT_TRUE(running());
    EXPECT_TRUE(tabBarLocked());
    ASSERT_TRUE(ringShown());
    ASSERT_TRUE(waitFor([&] { return findVisible(QStringLiteral("cancelScanButton")) != nullptr || !running(); }));
    if (running()) {
        // The picture holds the ring at one half.
        container_.read(tidewell::deviceRepositoryProvider)->discoveryProgress().add({100, 50, 50});
        EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("discovery")));
    }
    ASSERT_TRUE(waitFor([&] { return !running(); }, 30s));
    EXPECT_TRUE(tabBarActive());
    EXPECT_FALSE(ringShown());
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](const tidewell::DiscoveryProgress &record) {
        return record.total > 0 && record.done == record.total;
    }));
    const std::map<QString, DeviceStatus> found{{host(20).toString(), DeviceStatus::online},
                                                {host(21).toString(), DeviceStatus::online},
                                                {host(22).toString(), DeviceStatus::bootloader},
                                                {host(23).toString(), DeviceStatus::online}};
    EXPECT_EQ(statuses(), found);
    EXPECT_EQ(stored().size(), 4U);

    // 3. A device of A stops answering: the refresh finds it offline and the others again.
    network_.device(1).stop();
    click(find(QStringLiteral("refresh")));
    ASSERT_TRUE(running());
    ASSERT_TRUE(waitFor([&] { return !running(); }, 30s));
    std::map<QString, DeviceStatus> refreshed = found;
    refreshed[host(21).toString()] = DeviceStatus::offline;
    EXPECT_EQ(statuses(), refreshed);

    // 4. Only C: its sweep waits 3 s for answers that never come; the cancel ends it first.
    useScannerWait(3s);
    setTicked(a, false);
    setTicked(b, false);
    setTicked(c, true);
    progress.clear();
    click(find(QStringLiteral("new_scan")));
    ASSERT_TRUE(waitFor([&] { return findVisible(QStringLiteral("cancelScanButton")) != nullptr; }));
    click(findVisible(QStringLiteral("cancelScanButton")));
    EXPECT_TRUE(findVisible(QStringLiteral("progressRing"))->property("indeterminate").toBool());
    ASSERT_TRUE(waitFor([&] { return !running(); }, 30s));
    // A sweep that ran to its end would have reported every address done.
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::none_of(progress.begin(), progress.end(), [](const tidewell::DiscoveryProgress &record) {
        return record.total > 0 && record.done == record.total;
    }));
    EXPECT_EQ(statuses().size(), 4U);

    // 5. Deleting A takes its devices from list and store before its row goes.
    bool rowShownWhenDevicesLeft = false;
    const ks::Subscription watchingList = container_.listen(tidewell::deviceListProvider, [&] {
        if (listed().size() == 1) {
            rowShownWhenDevicesLeft = row(a) != nullptr;
        }
    });
    click(inRow(a, QStringLiteral("deleteButton")));
    ASSERT_TRUE(waitFor([&] { return row(a) == nullptr; }));
    EXPECT_TRUE(rowShownWhenDevicesLeft);
    ASSERT_EQ(listed().size(), 1U);
    EXPECT_EQ(listed().front()->ip, host(23));
    EXPECT_EQ(stored().size(), 1U);
    EXPECT_EQ(rows().size(), 2);
}

} // namespace
