/*
 * Drives the discovery screen's action column in the QML window. It covers the new scan and
 * refresh buttons and their tooltips, the tab bar and delete buttons during a run, the progress
 * ring with its cancel button, the scan log lines, and the tracing of a refresh click. Each test
 * stores schools through the fixture, waits with waitFor for the screen to react, then clicks or
 * hovers items by object name and reads their properties. A run counts as busy while the
 * homeScreen item's busy property is true, and TearDown waits for that to clear.
 */
#include "discovery_screen_fixture.h"

#include "ks_tidewell_app/src/common_widgets/user_interaction_wrapper.h"
#include "ks_tidewell_app/src/features/crash_reporting/application/crash_reporter.h"
#include "ks_tidewell_app/src/features/discovery/presentation/discovery_controller.h"
#include "ks_tidewell_app/src/features/discovery/presentation/discovery_status_model.h"
#include "ks_tidewell_app/src/features/discovery/presentation/school_list_model.h"

#include "envelope_receiver.h"
#include "log_capture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Simulated devices on hosts 20 and 21 of the run's loopback block; hosts 100 to 199 are silent.
class DiscoveryActionsTest : public DiscoveryScreenTest {
protected:
    // The network starts before the base SetUp builds the window and core.
    void SetUp() override {
        network_.start();
        DiscoveryScreenTest::SetUp();
    }

    void TearDown() override {
        // Nothing of a run may outlive the window's holders.
        EXPECT_TRUE(waitFor([&] { return !scanRunning(); }, 30s));
        DiscoveryScreenTest::TearDown();
        // The network stops only after the base teardown.
        network_.stop();
    }

    QQuickItem *newScan() const { return find(QStringLiteral("new_scan")); }
    QQuickItem *refresh() const { return find(QStringLiteral("refresh")); }
    // A missing homeScreen item counts as not running.
    bool scanRunning() const {
        const QObject *home = find(QStringLiteral("homeScreen"));
        return home != nullptr && home->property("busy").toBool();
    }
    // A popup counts as shown only if it exists and is visible.
    bool popupShown(const QString &objectName) const {
        const QObject *shown = popup(objectName);
        return shown != nullptr && shown->property("visible").toBool();
    }
    // Selected school over hosts that never answer, swept with the scanner's own 3 s waits.
    qint64 storeSilentSchool() {
        useScannerWait(3s);
        return storeSchool(QStringLiteral("Silent"), 100, 199, true);
    }
    // With a hundred silent hosts and 3 s waits, the scan stays busy long enough for the test to
    // act while it runs.
    void startLongScan() {
        storeSilentSchool();
        ASSERT_TRUE(waitFor([&] { return enabled(newScan()); }));
        click(newScan());
        ASSERT_TRUE(scanRunning());
    }

    sim::SimulatedNetwork network_{2, 20};
};

// Both buttons are 150 wide and disabled. Hovering new scan shows only the select-school tooltip,
// and storing a school without selecting it keeps new scan disabled.
TEST_F(DiscoveryActionsTest, WithoutASelectedSchoolBothButtonsAreDisabledAndTheColumnSaysWhy) {
    ASSERT_NE(newScan(), nullptr);
    EXPECT_EQ(newScan()->width(), 150);
    EXPECT_EQ(refresh()->width(), 150);
    EXPECT_FALSE(enabled(newScan()));
    EXPECT_FALSE(enabled(refresh()));
    hoverAnew(newScan());
    EXPECT_TRUE(waitFor([&] { return popupShown(QStringLiteral("selectSchoolToolTip")); }));
    EXPECT_EQ(popup(QStringLiteral("selectSchoolToolTip"))->property("text").toString(),
              QStringLiteral("Please Select a school!"));
    EXPECT_FALSE(popupShown(QStringLiteral("newScanToolTip")));

    storeSchool(QStringLiteral("North"), 20, 21, false);
    EXPECT_FALSE(enabled(newScan()));
}

// Once a school is selected, the new scan tooltip replaces the select-school one and hides again
// when the pointer moves to refresh.
TEST_F(DiscoveryActionsTest, WithASelectedSchoolNewScanWarnsThatItClearsTheList) {
    storeSchool(QStringLiteral("North"), 20, 21, true);
    ASSERT_TRUE(waitFor([&] { return enabled(newScan()) && enabled(refresh()); }));
    hoverAnew(newScan());
    ASSERT_TRUE(waitFor([&] { return popupShown(QStringLiteral("newScanToolTip")); }));
    EXPECT_EQ(popup(QStringLiteral("newScanToolTip"))->property("text").toString(),
              QStringLiteral("This action will clear the existing devices list."));
    EXPECT_FALSE(popupShown(QStringLiteral("selectSchoolToolTip")));
    hoverAnew(refresh());
    EXPECT_TRUE(waitFor([&] { return !popupShown(QStringLiteral("newScanToolTip")); }));
    EXPECT_FALSE(popupShown(QStringLiteral("selectSchoolToolTip")));
}

// During the scan, clicking the microphones tab, pressing Right and pressing Ctrl+Tab all leave
// the tab bar on index 0. After the scan, every delete and new scan are enabled again, the list
// holds the two North devices, and no snack bar was shown.
TEST_F(DiscoveryActionsTest, AScanLocksTheTabBarAndDisablesTheButtonsAndEveryDeleteUntilItEnds) {
    const qint64 north = storeSchool(QStringLiteral("North"), 20, 21, true);
    const qint64 south = storeSchool(QStringLiteral("South"), 30, 31, false);
    ASSERT_TRUE(waitFor([&] { return enabled(newScan()); }));
    click(newScan());
    ASSERT_TRUE(scanRunning());
    EXPECT_TRUE(tabBarLocked());
    EXPECT_FALSE(enabled(newScan()));
    EXPECT_FALSE(enabled(refresh()));
    EXPECT_FALSE(enabled(inRow(south, QStringLiteral("deleteButton"))));
    click(find(QStringLiteral("microphonesTabButton")));
    pressKey(Qt::Key_Right);
    pressKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(find(QStringLiteral("homeTabBar"))->property("currentIndex").toInt(), 0);
    // Rows come again when the scan stores the cleared school.
    EXPECT_TRUE(rows().size() == 2 && !enabled(inRow(north, QStringLiteral("deleteButton"))));

    ASSERT_TRUE(waitFor([&] { return !scanRunning(); }, 30s));
    EXPECT_TRUE(tabBarActive());
    EXPECT_TRUE(waitFor([&] { return enabled(inRow(south, QStringLiteral("deleteButton"))); }));
    EXPECT_TRUE(enabled(inRow(north, QStringLiteral("deleteButton"))));
    EXPECT_TRUE(enabled(newScan()));
    EXPECT_EQ(listed().size(), 2U);
    EXPECT_TRUE(shownSnackBars_.isEmpty());
}

// North has no stored devices, so the refresh fails at once with the empty address text. The snack
// bar shows it a single time, and the tabs, both buttons and South's delete come back.
TEST_F(DiscoveryActionsTest, AFailedRefreshShowsItsTextOnceAndEnablesTheButtonsAndTheTabs) {
    storeSchool(QStringLiteral("North"), 20, 21, true);
    const qint64 south = storeSchool(QStringLiteral("South"), 30, 31, false);
    ASSERT_TRUE(waitFor([&] { return enabled(refresh()); }));
    click(refresh());
    ASSERT_TRUE(scanRunning());
    EXPECT_TRUE(tabBarLocked());
    EXPECT_FALSE(enabled(inRow(south, QStringLiteral("deleteButton"))));
    ASSERT_TRUE(waitFor([&] { return !shownSnackBars_.isEmpty(); }));
    EXPECT_EQ(shownSnackBars_, QStringList{QStringLiteral(
                              "Address list empty, scan of North aborted. Try doing a new scan first")});
    EXPECT_TRUE(tabBarActive());
    EXPECT_TRUE(enabled(newScan()));
    EXPECT_TRUE(enabled(refresh()));
    EXPECT_TRUE(enabled(inRow(south, QStringLiteral("deleteButton"))));
    click(find(QStringLiteral("microphonesTabButton")));
    EXPECT_EQ(find(QStringLiteral("homeTabBar"))->property("currentIndex").toInt(), 1);
    click(find(QStringLiteral("networkDevicesTabButton")));

    // The snack bar goes after its time and a rebuilt column shows it no more.
    ASSERT_TRUE(waitFor([&] { return !messageArea().showing(); }));
    EXPECT_EQ(shownSnackBars_.size(), 1);
}

// Selecting and then deleting North each puts the school list model into loading, so two loading
// states are counted, and the tab bar must stay active in both.
TEST_F(DiscoveryActionsTest, SchoolEditsLeaveTheTabBarActive) {
    const qint64 north = storeSchool(QStringLiteral("North"), 20, 21, false);
    const auto *schoolList = part<tidewell::SchoolListModel>();
    int editsSeen = 0;
    // Counts only state changes that happen while loading.
    QObject::connect(schoolList, &tidewell::ControllerState::stateChanged, [&] {
        if (schoolList->loading()) {
            ++editsSeen;
            EXPECT_TRUE(tabBarActive());
        }
    });
    click(inRow(north, QStringLiteral("selectedCheckBox")));
    ASSERT_TRUE(waitFor([&] { return !schoolList->loading() && enabled(inRow(north, QStringLiteral("deleteButton"))); }));
    click(inRow(north, QStringLiteral("deleteButton")));
    ASSERT_TRUE(waitFor([&] { return row(north) == nullptr && !schoolList->loading(); }));
    EXPECT_EQ(editsSeen, 2);
    EXPECT_TRUE(tabBarActive());
    click(find(QStringLiteral("microphonesTabButton")));
    EXPECT_EQ(find(QStringLiteral("homeTabBar"))->property("currentIndex").toInt(), 1);
}

// Records are collected straight from the repository's channel, so the test can check afterwards
// that the cancel cut the sweep short.
TEST_F(DiscoveryActionsTest, TheRingShowsProgressAndACancelStopsTheRun) {
    std::vector<tidewell::DiscoveryProgress> progress;
    const ks::Subscription watchingProgress = container_.read(tidewell::deviceRepositoryProvider)
                                                  ->discoveryProgress()
                                                  .listen([&](const tidewell::DiscoveryProgress &record) {
                                                      progress.push_back(record);
                                                  });
    startLongScan();
    ASSERT_TRUE(ringShown());
    ASSERT_TRUE(waitFor([&] { return findVisible(QStringLiteral("cancelScanButton")) != nullptr; }));
    const QQuickItem *ring = findVisible(QStringLiteral("progressRing"));
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->property("indeterminate").toBool());

    // Records added by hand drive the ring too: {100, 60, 40} shows 0.5 and an all-zero record
    // shows 0.
    container_.read(tidewell::deviceRepositoryProvider)->discoveryProgress().add(tidewell::DiscoveryProgress{100, 60, 40});
    EXPECT_DOUBLE_EQ(ring->property("value").toDouble(), 0.5);
    container_.read(tidewell::deviceRepositoryProvider)->discoveryProgress().add(tidewell::DiscoveryProgress{0, 0, 0});
    EXPECT_DOUBLE_EQ(ring->property("value").toDouble(), 0.0);

    // After the cancel click, the ring turns indeterminate and the cancel button stays disabled
    // until the run ends.
    click(findVisible(QStringLiteral("cancelScanButton")));
    EXPECT_TRUE(ring->property("indeterminate").toBool());
    EXPECT_FALSE(enabled(findVisible(QStringLiteral("cancelScanButton"))));
    ASSERT_TRUE(waitFor([&] { return !ringShown(); }, 30s));
    EXPECT_FALSE(scanRunning());
    EXPECT_TRUE(tabBarActive());
    // The cancel reached the running sweep: it never reported every address done.
    EXPECT_TRUE(std::none_of(progress.begin(), progress.end(), [](const tidewell::DiscoveryProgress &record) {
        return record.total > 0 && record.done == record.total;
    }));
}

// The check before the wait runs only while no progress has arrived, since the first record may
// come first. The final click cancels the long scan, so TearDown does not wait out the silent
// hosts.
TEST_F(DiscoveryActionsTest, TheRingIsEmptyUntilTheFirstProgressRecord) {
    startLongScan();
    const auto *status = part<tidewell::DiscoveryStatusModel>();
    ASSERT_NE(status, nullptr);
    if (!status->hasProgress()) {
        EXPECT_EQ(findVisible(QStringLiteral("cancelScanButton")), nullptr);
        EXPECT_EQ(findVisible(QStringLiteral("progressRing")), nullptr);
    }
    ASSERT_TRUE(waitFor([&] { return status->hasProgress(); }));
    EXPECT_NE(findVisible(QStringLiteral("cancelScanButton")), nullptr);
    click(findVisible(QStringLiteral("cancelScanButton")));
}

// Three runs in order. A re-scan before any device is stored fails, a scan then stores the
// devices, and a re-scan after it succeeds. Each run writes its start and complete lines either
// way.
TEST_F(DiscoveryActionsTest, ScanAndRefreshWriteTheirLinesWhateverTheOutcome) {
    testing_support::LogCapture log(QStringLiteral("presentation"));
    storeSchool(QStringLiteral("North"), 20, 21, true);
    const auto controller = container_.read(tidewell::discoveryControllerProvider);
    const struct {
        std::function<QCoro::Task<>()> run;
        bool fails;
        QStringList lines;
    } cases[] = {
        {[&] { return controller->rescan(); }, true,
         {QStringLiteral("INFO Start re-scan"), QStringLiteral("INFO Re-scan complete")}},
        {[&] { return controller->scan(); }, false, {QStringLiteral("INFO Start scan"), QStringLiteral("INFO Scan complete")}},
        {[&] { return controller->rescan(); }, false,
         {QStringLiteral("INFO Start re-scan"), QStringLiteral("INFO Re-scan complete")}},
    };
    for (const auto &testCase : cases) {
        // Cleared per case, so each case compares only the lines of its own run.
        log.lines.clear();
        testing_support::runUntilDone(testCase.run());
        EXPECT_EQ(controller->state().hasError(), testCase.fails) << testCase.lines.front().toStdString();
        // The filter keeps only the Start, Scan and Re-scan INFO lines and drops the presentation
        // log's other lines.
        EXPECT_EQ(log.lines.filter(QRegularExpression(QStringLiteral("^INFO (Start|Scan|Re-scan)"))), testCase.lines);
    }
}

// Crash reporting sends to a local envelope receiver, with every trace sampled and no idle
// timeout, and the wrapper records clicks on the window. The sent transaction must be named
// refresh and hold a RefreshAction span under the root and an operation span under that one, both
// with timestamps.
TEST_F(DiscoveryActionsTest, ARefreshIsRecordedUnderTheClickTransaction) {
    testing_support::EnvelopeReceiver receiver;
    tidewell::SentryOptions options;
    options.dsn = receiver.dsn();
    options.tracesSampleRate = 1.0;
    options.idleTimeout = std::nullopt;
    const std::function<void()> runner = [] {};
    testing_support::runUntilDone(tidewell::CrashReporter::init(options, runner));
    new tidewell::UserInteractionWrapper(*window_, tidewell::CrashReporter::client());

    storeSchool(QStringLiteral("North"), 20, 21, true);
    ASSERT_TRUE(waitFor([&] { return enabled(refresh()); }));
    click(refresh());
    ASSERT_TRUE(waitFor([&] { return !scanRunning(); }));
    // Acting elsewhere closes the click's transaction, which is then sent.
    click(findVisible(QStringLiteral("schoolNameField")));
    ASSERT_TRUE(receiver.waitForEnvelopes(1));
    tidewell::CrashReporter::close();

    const QJsonObject sent = receiver.envelopes().front().item(QStringLiteral("transaction")).json;
    EXPECT_EQ(sent[QStringLiteral("transaction")].toString(), QStringLiteral("refresh"));
    const QString rootId = sent[QStringLiteral("contexts")][QStringLiteral("trace")][QStringLiteral("span_id")].toString();
    QJsonObject refreshAction;
    QJsonObject step;
    // If several spans share an op, the last one in the array is the one checked.
    for (const QJsonValue &span : sent[QStringLiteral("spans")].toArray()) {
        if (span[QStringLiteral("op")].toString() == QStringLiteral("RefreshAction")) {
            refreshAction = span.toObject();
        }
        if (span[QStringLiteral("op")].toString() == QStringLiteral("operation")) {
            step = span.toObject();
        }
    }
    ASSERT_FALSE(refreshAction.isEmpty());
    ASSERT_FALSE(step.isEmpty());
    EXPECT_EQ(refreshAction[QStringLiteral("description")].toString(), QStringLiteral("DiscoveryActionsWidget"));
    EXPECT_EQ(refreshAction[QStringLiteral("parent_span_id")].toString(), rootId);
    EXPECT_EQ(step[QStringLiteral("parent_span_id")], refreshAction[QStringLiteral("span_id")]);
    // The step may carry no description at all or a null one, but no text.
    EXPECT_FALSE(step.contains(QStringLiteral("description")) && !step[QStringLiteral("description")].isNull());
    EXPECT_TRUE(refreshAction.contains(QStringLiteral("timestamp")));
    EXPECT_TRUE(step.contains(QStringLiteral("timestamp")));
}

} // namespace
