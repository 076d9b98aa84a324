/*
 * Tests the discovery service's scan, rescan and selected-school lookup against the simulated
 * devices and the store from the discovery fixture. Each call to service() builds a new service
 * over the fixture's container, with a current-span function that returns the test's recorded
 * span. Scans record a child span for each clearing and sweeping step, and the tests read those
 * children back, together with the data log, to check their order and whether each finished. The
 * tests also check which devices end up listed and stored and what a failed step leaves behind.
 */
#include "ks_tidewell_app/src/features/device_list/application/device_list_service.h"
#include "ks_tidewell_app/src/features/discovery/application/discovery_service.h"
#include "ks_tidewell_app/src/features/schools/domain/school.h"

#include <QFile>

#include "discovery_fixture.h"
#include "failure_text.h"
#include "recorded_span.h"

namespace {

using tidewell::DeviceDBPtr;
using tidewell::DeviceStatus;

class DiscoveryServiceTest : public DiscoveryTest {
protected:
    // Built fresh for each call; the span function reads span_ at call time, so resetting span_
    // makes the service see no current span.
    tidewell::DiscoveryService service() {
        tidewell::DiscoveryServiceOptions options;
        options.documentsFolder = documents_.path();
        options.currentSpan = [this] { return span_; };
        return tidewell::DiscoveryService(*container_, options);
    }

    // The children's operation, description, school name and whether they finished.
    QStringList childSpans() const {
        QStringList spans;
        for (const auto &child : span_->children) {
            spans.append(QStringLiteral("%1 %2 %3 %4")
                             .arg(child->operation, child->description.value_or(QStringLiteral("-")),
                                  child->data.value(QStringLiteral("school.name")).toString(QStringLiteral("-")),
                                  child->finished ? QStringLiteral("finished") : QStringLiteral("open")));
        }
        return spans;
    }

    std::shared_ptr<RecordedSpan> span_ = std::make_shared<RecordedSpan>(QStringLiteral("ui.action"), std::nullopt);
};

TEST_F(DiscoveryServiceTest, AScanClearsEverySelectedSchoolBeforeSweepingEachInTurn) {
    // North covers the simulated hosts 20 and 21 and South 22 and 23; Other covers host 30 but is
    // not selected, so it is not swept.
    const auto north = addSchool(QStringLiteral("North"), 20, 21);
    const auto south = addSchool(QStringLiteral("South"), 22, 23);
    const auto other = addSchool(QStringLiteral("Other"), 30, 30, false);
    const QString gone = QStringLiteral("00:1a:2b:0c:00:40");
    // No simulated device answers at host 40, so this stored device is expected to disappear when
    // North is cleared and swept.
    storeDevice(gone, *north, 40);
    storeDevice(cnapMac(30), *other, 30);
    repository().initFromDB();
    ASSERT_TRUE(testing_support::waitUntil([&] { return listed().size() == 2; }));
    const auto deviceListService = container_->read(tidewell::deviceListServiceProvider);
    // Ticking both devices shows that the selection survives only for the device that remains
    // listed.
    deviceListService->setTargetSelected(true, withMac(listed(), gone));
    deviceListService->setTargetSelected(true, withMac(listed(), cnapMac(30)));

    await(service().scan());

    // The four answering hosts plus the untouched device of the unselected school.
    const QStringList expected{cnapMac(20), cnapMac(21), cnapMac(22), cnapMac(23), cnapMac(30)};
    EXPECT_EQ(macsOf(listed()), expected);
    EXPECT_EQ(macsOf(stored()), expected);
    EXPECT_EQ(withMac(listed(), cnapMac(22))->schoolRef, south->schoolId);
    EXPECT_EQ(deviceListService->selectedTargets(), std::vector<DeviceDBPtr>{withMac(listed(), cnapMac(30))});
    // Both schools were cleared before the first sweep began.
    const QStringList steps = dataLog_.lines.filter(QRegularExpression(QStringLiteral("^INFO (Removed|Perform)")));
    // Removed 1 is North dropping the device at host 40, and Removed 0 is South with nothing
    // stored; both come before either sweep.
    EXPECT_EQ(steps, (QStringList{"INFO Removed 1 devices", "INFO Removed 0 devices",
                                  "INFO Perform scan on school: North", "INFO Perform scan on school: South"}));

    // The count of schools taking part is recorded on the current span.
    EXPECT_EQ(span_->data.value(QStringLiteral("schoolCounts")).toInt(), 2);
    EXPECT_EQ(
        childSpans(),
        (QStringList{"discoveryService Clear school North finished", "discoveryService Clear school South finished",
                     "discoveryService Scan school North finished", "discoveryService Scan school South finished"}));
}

TEST_F(DiscoveryServiceTest, AFailedStepEndsTheScanWithItsSpanOpen) {
    // Its only address ends in .255, so it has nothing to sweep.
    addSchool(QStringLiteral("Edge"), 255, 255);
    addSchool(QStringLiteral("North"), 20, 21);

    // Edge is cleared and its sweep fails at once, so North is never swept.
    EXPECT_EQ(failureText(service().scan()),
              QStringLiteral("Address list empty, scan of Edge aborted. Try doing a new scan first"));
    // Nothing is listed because both schools were cleared before the failing sweep.
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(childSpans(),
              (QStringList{"discoveryService Clear school Edge finished",
                           "discoveryService Clear school North finished", "discoveryService Scan school Edge open"}));
}

TEST_F(DiscoveryServiceTest, ARescanRefreshesTheSelectedSchoolsWithinOneSpan) {
    const auto north = addSchool(QStringLiteral("North"), 20, 21);
    addSchool(QStringLiteral("Unselected"), 22, 22, false);
    // A rescan works from stored devices; host 20 answers, so the stored device turns online.
    storeDevice(cnapMac(20), *north, 20);
    repository().initFromDB();
    ASSERT_TRUE(testing_support::waitUntil([&] { return listed().size() == 1; }));

    await(service().rescan());
    EXPECT_EQ(listed().front()->status, DeviceStatus::online);
    // The whole refresh shows as a single child span with no description or school name.
    EXPECT_EQ(childSpans(), QStringList{"discoveryService Refresh schools - finished"});

    // A selected school without stored devices fails the refresh; its span stays open.
    addSchool(QStringLiteral("Empty"), 23, 23);
    // Empty is selected but has no stored devices, so the refresh has no addresses to check.
    EXPECT_EQ(failureText(service().rescan()),
              QStringLiteral("Address list empty, scan of Empty aborted. Try doing a new scan first"));
    EXPECT_EQ(childSpans().last(), QStringLiteral("discoveryService Refresh schools - open"));
}

TEST_F(DiscoveryServiceTest, WithoutACurrentSpanNoSpanIsStarted) {
    addSchool(QStringLiteral("North"), 20, 20);
    // With span_ null the current-span function returns null, and the scan still runs and lists
    // host 20's device.
    span_.reset();
    await(service().scan());
    EXPECT_EQ(macsOf(listed()), QStringList{cnapMac(20)});
}

TEST_F(DiscoveryServiceTest, TheSelectedSchoolsAreThoseTakingPartInScansInStoreOrder) {
    // B is stored before C, and the expected order B then C follows storage, not names; the
    // unselected A is left out.
    addSchool(QStringLiteral("B"), 20, 20);
    addSchool(QStringLiteral("A"), 21, 21, false);
    addSchool(QStringLiteral("C"), 22, 22);
    QStringList names;
    for (const auto &school : await(service().selectedSchools())) {
        names.append(school->name);
    }
    EXPECT_EQ(names, (QStringList{"B", "C"}));
}

} // namespace
