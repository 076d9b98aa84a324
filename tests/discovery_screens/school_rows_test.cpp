/*
 * Checks the discovery panel's school rows against the store. It covers what each row shows and
 * how the tick box, eye and delete buttons change the stored schools, the device list, its
 * selection and the hidden-school filter. It also checks how the school area resizes.
 * SchoolRowsTest reads stored flags straight from the store and waits for rows to catch up,
 * because writes and redraws land later. RefusingStoreTest reopens the window on a store with a 50
 * ms busy time-out, so a StoreLock makes its writes fail.
 */
#include "discovery_screen_fixture.h"

#include "ks_tidewell_app/src/features/discovery/presentation/school_list_model.h"

namespace {

class SchoolRowsTest : public DiscoveryScreenTest {
protected:
    bool eyeOpen(qint64 schoolId) const {
        // Material icon "visibility".
        return textOf(inRow(schoolId, QStringLiteral("visibilityButton"))) == QStringLiteral("\ue8f4");
    }
    // Reads the flag from the store instead of the row, so a test can tell a stored change apart
    // from a row that has not yet redrawn.
    bool storedVisible(qint64 schoolId) {
        return testing_support::runUntilDone(tidewell::objectbox()->schoolBox.get(schoolId))->devicesVisibleInList;
    }
    bool storedSelected(qint64 schoolId) {
        return testing_support::runUntilDone(tidewell::objectbox()->schoolBox.get(schoolId))->isSelected;
    }

    QQuickItem *schoolArea() const { return findVisible(QStringLiteral("discoverySchoolWidget")); }
    // The model is found among the window's children and dereferenced without a null check, so it
    // must exist while the panel is shown.
    tidewell::SchoolListModel &schoolList() const { return *part<tidewell::SchoolListModel>(); }
    // Leaving the tab and coming back builds the panel anew.
    void rebuildTheTab() {
        click(find(QStringLiteral("microphonesTabButton")));
        // Waiting for the school area to disappear ensures the return click builds a fresh panel
        // instead of finding the old one still shown.
        ASSERT_TRUE(waitFor([&] { return findVisible(QStringLiteral("discoverySchoolWidget")) == nullptr; }));
        click(find(QStringLiteral("networkDevicesTabButton")));
        ASSERT_TRUE(waitFor([&] { return findVisible(QStringLiteral("discoverySchoolWidget")) != nullptr; }));
    }
};

TEST_F(SchoolRowsTest, AnEmptyStoreShowsNoSchoolsDefined) {
    // The text item is looked up once and kept; after a school is stored, that same item must turn
    // invisible.
    const QQuickItem *empty = find(QStringLiteral("noSchoolsText"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(textOf(empty), QStringLiteral("No schools defined"));
    storeSchool(QStringLiteral("North"), 40, 41);
    EXPECT_FALSE(empty->isVisible());
}

// Rows follow store order, so North, stored first, sits higher on screen. South is unticked and
// hidden, and its name carries markup to show it is drawn as plain text. A ticked school's eye is
// disabled and an unticked one's is enabled. The range column is about twice the name column,
// within 2 pixels.
TEST_F(SchoolRowsTest, RowsShowTheSchoolsInStoreOrderWithTheirFlags) {
    const qint64 north = storeSchool(QStringLiteral("North"), 40, 41, true);
    const qint64 south = storeSchool(QStringLiteral("South <b>"), 50, 59, false, false);
    ASSERT_EQ(rows().size(), 2);
    EXPECT_LT(row(north)->mapToScene({}).y(), row(south)->mapToScene({}).y());
    EXPECT_TRUE(inRow(north, QStringLiteral("selectedCheckBox"))->property("checked").toBool());
    EXPECT_FALSE(inRow(south, QStringLiteral("selectedCheckBox"))->property("checked").toBool());
    EXPECT_TRUE(eyeOpen(north));
    EXPECT_FALSE(eyeOpen(south));
    EXPECT_FALSE(enabled(inRow(north, QStringLiteral("visibilityButton"))));
    EXPECT_TRUE(enabled(inRow(south, QStringLiteral("visibilityButton"))));
    EXPECT_EQ(textOf(inRow(south, QStringLiteral("nameText"))), QStringLiteral("South <b>"));
    EXPECT_EQ(inRow(south, QStringLiteral("nameText"))->property("textFormat").toInt(), Qt::PlainText);
    const QQuickItem *name = inRow(south, QStringLiteral("nameText"));
    const QQuickItem *range = inRow(south, QStringLiteral("rangeText"));
    EXPECT_NEAR(range->width(), 2 * name->width(), 2);
}

// A school stored hidden is in the filter's hidden set at first. Ticking it makes it visible,
// stores that, locks the eye and removes it from the set. Unticking frees the eye but keeps the
// school visible. Each click writes an opening and a closing log line.
TEST_F(SchoolRowsTest, TickingAHiddenSchoolShowsItAndUntickingKeepsItShown) {
    testing_support::LogCapture log(QStringLiteral("presentation"));
    const qint64 north = storeSchool(QStringLiteral("North"), 40, 41, false, false);
    ASSERT_TRUE(waitFor([&] { return hiddenSchools().count(north) == 1; }));
    click(inRow(north, QStringLiteral("selectedCheckBox")));
    ASSERT_TRUE(waitFor([&] { return storedSelected(north) && row(north) != nullptr && eyeOpen(north); }));
    EXPECT_TRUE(storedVisible(north));
    EXPECT_FALSE(enabled(inRow(north, QStringLiteral("visibilityButton"))));
    EXPECT_EQ(hiddenSchools().count(north), 0U);

    click(inRow(north, QStringLiteral("selectedCheckBox")));
    ASSERT_TRUE(waitFor([&] { return !storedSelected(north); }));
    ASSERT_TRUE(waitFor([&] { return row(north) != nullptr && enabled(inRow(north, QStringLiteral("visibilityButton"))); }));
    EXPECT_TRUE(eyeOpen(north));
    EXPECT_TRUE(storedVisible(north));
    EXPECT_EQ(hiddenSchools().count(north), 0U);
    EXPECT_TRUE(waitFor([&] { return log.lines.size() == 4; }));
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("INFO Update School: North"),
                                      QStringLiteral("INFO School Updated - Selected: true"),
                                      QStringLiteral("INFO Update School: North"),
                                      QStringLiteral("INFO School Updated - Selected: false")}));
}

// All three loaded devices are selected first. Hiding North leaves only South's device selected
// and puts North alone in the hidden set. Showing North again empties the set but does not
// reselect its devices, so one selected target remains.
TEST_F(SchoolRowsTest, HidingASchoolDropsExactlyItsDevicesFromTheSelection) {
    const qint64 north = storeSchool(QStringLiteral("North"), 40, 41);
    const qint64 south = storeSchool(QStringLiteral("South"), 50, 51);
    storeDevice(QStringLiteral("00:1a:2b:0c:00:40"), north, 40);
    storeDevice(QStringLiteral("00:1a:2b:0c:00:41"), north, 41);
    storeDevice(QStringLiteral("00:1a:2b:0c:00:50"), south, 50);
    loadDeviceList(3);
    for (const auto &device : listed()) {
        deviceListService().setTargetSelected(true, device);
    }

    click(inRow(north, QStringLiteral("visibilityButton")));
    ASSERT_TRUE(waitFor([&] { return !storedVisible(north); }));
    ASSERT_EQ(deviceListService().selectedTargets().size(), 1U);
    EXPECT_EQ(deviceListService().selectedTargets().front()->schoolRef, south);
    EXPECT_EQ(hiddenSchools(), tidewell::HiddenSchoolIds{north});
    ASSERT_TRUE(waitFor([&] { return row(north) != nullptr && !eyeOpen(north); }));

    click(inRow(north, QStringLiteral("visibilityButton")));
    ASSERT_TRUE(waitFor([&] { return storedVisible(north); }));
    EXPECT_TRUE(hiddenSchools().empty());
    EXPECT_EQ(deviceListService().selectedTargets().size(), 1U);
}

TEST_F(SchoolRowsTest, ALongListKeepsItsScrollPositionThroughATickAndAnEye) {
    // Thirty schools stored in one putMany make the list long enough to scroll; each covers the
    // same two hosts.
    constexpr int kSchools = 30;
    std::vector<std::shared_ptr<tidewell::SchoolDB>> schools;
    for (int i = 0; i < kSchools; ++i) {
        auto school = std::make_shared<tidewell::SchoolDB>();
        school->name = QStringLiteral("School %1").arg(i, 2, 10, QLatin1Char('0'));
        school->startIP = tidewell::InternetAddressExtension::toInt(host(40));
        school->endIP = tidewell::InternetAddressExtension::toInt(host(41));
        school->devicesVisibleInList = true;
        schools.push_back(school);
    }
    testing_support::runUntilDone(tidewell::objectbox()->schoolBox.putMany(schools));
    auto *view = qobject_cast<QQuickItem *>(findObject(QStringLiteral("schoolListView")));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitFor([&] { return view->property("count").toInt() == kSchools; }));
    // Scrolling to the end creates the last school's row. contentY must then be above zero, or the
    // later equality check would prove nothing.
    QMetaObject::invokeMethod(view, "positionViewAtEnd");
    const qint64 last = schools.back()->schoolId;
    ASSERT_TRUE(waitFor([&] { return row(last) != nullptr; }));
    const double scrolled = view->property("contentY").toDouble();
    ASSERT_GT(scrolled, 0);

    // Each change is a click on the last row and the stored state it should lead to: tick, then
    // untick, then hide.
    const struct {
        const char *button;
        std::function<bool()> stored;
    } changes[] = {
        {"selectedCheckBox", [&] { return storedSelected(last); }},
        {"selectedCheckBox", [&] { return !storedSelected(last); }},
        {"visibilityButton", [&] { return !storedVisible(last); }},
    };
    int renamed = 0;
    for (const auto &change : changes) {
        click(inRow(last, QString::fromLatin1(change.button)));
        ASSERT_TRUE(waitFor(change.stored)) << change.button;
        ASSERT_TRUE(waitFor([&] { return !schoolList().loading(); })) << change.button;
        // A name written after the change comes in a later list, so once it shows, the change's
        // own list has been shown too.
        auto stored = testing_support::runUntilDone(tidewell::objectbox()->schoolBox.get(last));
        // Each round gets a new name, Last 1 to Last 3, so every wait looks for text that has not
        // been shown before.
        stored->name = QStringLiteral("Last %1").arg(++renamed);
        testing_support::runUntilDone(tidewell::objectbox()->schoolBox.put(stored));
        ASSERT_TRUE(waitFor([&] { return textOf(inRow(last, QStringLiteral("nameText"))) == stored->name; }))
            << change.button;
        // Exact equality: replacing the list must not move the view at all.
        EXPECT_EQ(view->property("contentY").toDouble(), scrolled) << change.button;
    }
    // The last change hid the school, so its eye is closed.
    EXPECT_FALSE(eyeOpen(last));
}

// A new panel's area is 140 high. Drags past the bounds clamp to 140 and 300, and a 50-pixel drag
// gives 140 + 50 = 190. The tab is rebuilt before each case so every drag starts at 140.
// areaHeight is checked at once, while the drawn height may follow later.
TEST_F(SchoolRowsTest, TheDragHandleResizesTheSchoolAreaWithinItsBounds) {
    EXPECT_EQ(schoolArea()->height(), 140);
    const struct {
        int drag;
        double height;
    } cases[] = {{-1000, 140}, {1000, 300}, {50, 190}};
    for (const auto &testCase : cases) {
        rebuildTheTab();
        ASSERT_EQ(schoolArea()->height(), 140) << "a new panel starts at 140";
        dragHandleBy(testCase.drag);
        EXPECT_EQ(schoolArea()->property("areaHeight").toDouble(), testCase.height) << testCase.drag;
        EXPECT_TRUE(waitFor([&] { return schoolArea()->height() == testCase.height; })) << testCase.drag;
    }
    EXPECT_EQ(findVisible(QStringLiteral("dragHandle"))->width(), 15);
}

TEST_F(SchoolRowsTest, DeletingASchoolRemovesItsDevicesBeforeItsRow) {
    testing_support::LogCapture log(QStringLiteral("presentation"));
    const qint64 north = storeSchool(QStringLiteral("North"), 40, 41);
    const qint64 south = storeSchool(QStringLiteral("South"), 50, 51);
    storeDevice(QStringLiteral("00:1a:2b:0c:00:40"), north, 40);
    storeDevice(QStringLiteral("00:1a:2b:0c:00:50"), south, 50);
    loadDeviceList(2);
    // The watcher runs on each change of the device list. When the list drops to one device, it
    // records whether North's row is still shown, which proves the devices leave first.
    bool rowShownWhenDevicesLeft = false;
    const ks::Subscription watchingList = container_.listen(tidewell::deviceListProvider, [&] {
        if (listed().size() == 1) {
            rowShownWhenDevicesLeft = row(north) != nullptr;
        }
    });

    click(inRow(north, QStringLiteral("deleteButton")));
    ASSERT_TRUE(waitFor([&] { return row(north) == nullptr; }));
    EXPECT_TRUE(rowShownWhenDevicesLeft);
    ASSERT_EQ(listed().size(), 1U);
    EXPECT_EQ(listed().front()->schoolRef, south);
    ASSERT_EQ(stored().size(), 1U);
    EXPECT_EQ(stored().front()->schoolRef, south);
    EXPECT_NE(row(south), nullptr);
    // The filter on "School" drops any other log lines, leaving only the delete's opening and
    // closing lines.
    EXPECT_TRUE(waitFor([&] { return log.lines.contains(QStringLiteral("INFO School Deleted")); }));
    EXPECT_EQ(log.lines.filter(QStringLiteral("School")),
              (QStringList{QStringLiteral("INFO Delete School: North"), QStringLiteral("INFO School Deleted")}));
}

// A store whose writes another connection blocks, giving up after 50 ms.
class RefusingStoreTest : public SchoolRowsTest {
protected:
    // Replaces the store set up by the base with one over the home's Documents folder that waits
    // only 50 ms, then reopens the window so the panel uses it.
    void SetUp() override {
        SchoolRowsTest::SetUp();
        tidewell::ObjectBoxOptions options;
        options.documentsFolder = documentsFolder();
        options.store.busyTimeout = std::chrono::milliseconds(50);
        tidewell::setObjectbox(testing_support::runUntilDone(tidewell::ObjectBox::create(options)));
        reopenWindow();
    }

    QString documentsFolder() const { return home_.filePath(QStringLiteral("Documents")); }
};

// While the lock holds, the delete fails but still logs its closing line. The model then reports
// an error and is no longer loading. Afterwards the school, its delete button and its device are
// all still present.
TEST_F(RefusingStoreTest, AFailedRemovalLeavesTheErrorAndKeepsTheSchoolAndItsDeleteButton) {
    testing_support::LogCapture log(QStringLiteral("presentation"));
    const qint64 north = storeSchool(QStringLiteral("North"), 40, 41);
    storeDevice(QStringLiteral("00:1a:2b:0c:00:40"), north, 40);
    loadDeviceList(1);
    {
        // The lock is scoped to this block so it is released before the checks below read the
        // store.
        const StoreLock lock(documentsFolder());
        click(inRow(north, QStringLiteral("deleteButton")));
        ASSERT_TRUE(waitFor([&] { return log.lines.contains(QStringLiteral("INFO School Deleted")); }));
        EXPECT_TRUE(schoolList().hasError());
        EXPECT_FALSE(schoolList().loading());
    }
    EXPECT_NE(row(north), nullptr);
    EXPECT_TRUE(enabled(inRow(north, QStringLiteral("deleteButton"))));
    EXPECT_EQ(stored().size(), 1U);
    EXPECT_EQ(testing_support::runUntilDone(tidewell::objectbox()->schoolBox.getAll()).size(), 1U);
}

// The lock is held for the whole test, so both the tick and the add fail. Each still writes its
// opening and closing lines, and mid(2) compares only the add's two.
TEST_F(RefusingStoreTest, FailedSchoolEditsStillWriteTheirClosingLine) {
    testing_support::LogCapture log(QStringLiteral("presentation"));
    const qint64 north = storeSchool(QStringLiteral("North"), 40, 41);
    const StoreLock lock(documentsFolder());
    click(inRow(north, QStringLiteral("selectedCheckBox")));
    ASSERT_TRUE(waitFor([&] { return log.lines.size() == 2; }));
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("INFO Update School: North"),
                                      QStringLiteral("INFO School Updated - Selected: true")}));
    EXPECT_TRUE(schoolList().hasError());

    typeInto(QStringLiteral("schoolName"), QStringLiteral("South"));
    typeInto(QStringLiteral("startIp"), QStringLiteral("10.0.0.1"));
    typeInto(QStringLiteral("endIp"), QStringLiteral("10.0.0.2"));
    click(findVisible(QStringLiteral("addSchoolButton")));
    ASSERT_TRUE(waitFor([&] { return log.lines.size() == 4; }));
    EXPECT_EQ(log.lines.mid(2), (QStringList{QStringLiteral("INFO Add School: South"), QStringLiteral("INFO School Added")}));
}

} // namespace
