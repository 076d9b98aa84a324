/*
 * Drives the device table window at the smallest allowed size and at a usual laptop size and
 * checks what stays readable or must be reached by scrolling. Each test starts from one stored
 * school with two devices loaded. Helpers resize the window and wait for the layout to settle,
 * locate items in scene coordinates, and scroll flickables to their right edge. The end-to-end
 * test also waits for check box animations to finish before saving window pictures at both sizes.
 */
#include "device_table_screen_fixture.h"

#include "capture_window.h"

namespace {

// The smallest size is also the window's minimum size, which the first test asserts.
const QSize kSmallest(1024, 768);
const QSize kUsual(1280, 800);
// Passed to showFields so the table shows every optional column, making it wider than the smallest
// window.
const QStringList kEveryOptionalField{"mac", "product", "type", "fwVer", "cfgVer", "caclVer", "hwId", "blVer"};

// The window at the sizes a technician's laptop gives it, with a school and devices listed.
class WindowSizeTest : public DeviceTableScreenTest {
protected:
    // The addresses give the school row a range to show; the two devices get names, types and
    // addresses inside that range.
    void SetUp() override {
        DeviceTableScreenTest::SetUp();
        school_ = storeSchool(QStringLiteral("North Campus"), QHostAddress(QStringLiteral("10.0.0.1")),
                              QHostAddress(QStringLiteral("10.0.0.250")));
        storeDevice(school_, {QStringLiteral("00:1a:2b:0c:00:01"), QStringLiteral("Hall"), QStringLiteral("KS-SIM"),
                              QStringLiteral("10.0.0.11")});
        storeDevice(school_, {QStringLiteral("00:1a:2b:0c:00:02"), QStringLiteral("Gym"), QStringLiteral("KS-AMP4"),
                              QStringLiteral("10.0.0.12")});
        loadDevices(2);
    }

    // The resize counts as finished only when the window reports the new size and the top row
    // scroller has taken the full new width; checks made earlier could read the old layout.
    void resizeTo(const QSize &size) {
        window_->resize(size);
        ASSERT_TRUE(waitFor([&] {
            const QQuickItem *topRow = findVisible(QStringLiteral("actionsBarScroller"));
            return window_->size() == size && topRow != nullptr && topRow->width() == size.width();
        }));
    }

    // Finds the row of the school stored in SetUp by its object name, then the named part inside
    // that row; returns null when the row is not shown.
    QQuickItem *schoolRowPart(const QString &objectName) const {
        QQuickItem *row = shownItem(QStringLiteral("schoolWidget:%1").arg(school_));
        return row == nullptr ? nullptr : shownItem(objectName, row);
    }
    // Only the top-left corner is mapped, so the width and height are the item's own and ignore
    // any scale set on it.
    static QRectF sceneRect(const QQuickItem *item) {
        return QRectF(item->mapToScene(QPointF(0, 0)), QSizeF(item->width(), item->height()));
    }
    // Scrolls a flickable to its far right.
    static void scrollToTheRight(QQuickItem *flickable) {
        // With a content width of 1300 and a flickable 1024 wide, contentX becomes 276; content
        // narrower than the view gives 0 rather than a negative offset.
        const double contentWidth = flickable->property("contentWidth").toDouble();
        flickable->setProperty("contentX", std::max(0.0, contentWidth - flickable->width()));
    }

    // A box's mark grows in over a short animation; a picture waits until every mark is whole.
    bool checkMarksSettled() const {
        // Both the per-row boxes and the heading box are checked, since either can be
        // mid-animation when a picture is taken.
        const auto boxes = shownItems([](const QQuickItem *item) {
            return item->objectName() == QStringLiteral("rowCheckBox") ||
                   item->objectName() == QStringLiteral("headingCheckBox");
        });
        for (const QQuickItem *box : boxes) {
            const auto *indicator = box->property("indicator").value<QQuickItem *>();
            const auto *border = indicator->property("border").value<QObject *>();
            const bool marked = box->property("checkState").toInt() != Qt::Unchecked;
            // A settled box has full scale and a border of half the indicator's width when ticked,
            // which fills it, or 2 when unticked; with a 20-wide indicator a ticked box needs a
            // border of 10.
            if (indicator->scale() != 1 || border->property("width").toDouble() != (marked ? indicator->width() / 2 : 2)) {
                return false;
            }
            // Each mark inside the indicator must be fully hidden or fully shown; any scale in
            // between means its animation is still running.
            for (const QQuickItem *mark : indicator->childItems()) {
                if (mark->scale() != 0 && mark->scale() != 1) {
                    return false;
                }
            }
        }
        return true;
    }

    // Set in SetUp; schoolRowPart uses it to build the school row's object name.
    qint64 school_ = 0;
};

TEST_F(WindowSizeTest, AtTheSmallestWindowEveryPanelKeepsItsWidthAndItsFieldsStayReadable) {
    EXPECT_EQ(window_->minimumSize(), kSmallest);
    ASSERT_NO_FATAL_FAILURE(resizeTo(kSmallest));
    for (const QString &panel : {QStringLiteral("firmwareSelectorWidget"), QStringLiteral("configurationSelectorWidget")}) {
        ASSERT_NE(findVisible(panel), nullptr) << panel.toStdString();
        // Both selector panels keep a fixed 316 width even at the smallest window.
        EXPECT_EQ(findVisible(panel)->width(), 316) << panel.toStdString();
    }
    for (const QString &part : {QStringLiteral("nameText"), QStringLiteral("rangeText")}) {
        const QQuickItem *text = schoolRowPart(part);
        ASSERT_NE(text, nullptr) << part.toStdString();
        // The width is printed on failure to show how narrow the truncated text became.
        EXPECT_FALSE(text->property("truncated").toBool()) << part.toStdString() << " " << text->width();
    }
    const QRectF addButton = sceneRect(findVisible(QStringLiteral("addSchoolButton")));
    for (const QString &field : {QStringLiteral("schoolName"), QStringLiteral("startIp"), QStringLiteral("endIp")}) {
        const QQuickItem *input = findVisible(field + QStringLiteral("Field"));
        const QQuickItem *label = findVisible(field + QStringLiteral("Label"));
        ASSERT_NE(input, nullptr) << field.toStdString();
        ASSERT_NE(label, nullptr) << field.toStdString();
        // Each label's text must end within its field's right edge, so the label is not cut off by
        // the field width.
        EXPECT_LE(label->x() + label->implicitWidth(), input->x() + input->width()) << field.toStdString();
        // Each input must end before the add button begins, so the button does not cover it.
        EXPECT_LE(sceneRect(input).right(), addButton.left()) << field.toStdString();
    }

    // The top row is wider than the window: its last panel comes into view by scrolling.
    QQuickItem *topRow = findVisible(QStringLiteral("actionsBarScroller"));
    const QQuickItem *configuration = findVisible(QStringLiteral("configurationSelectorWidget"));
    scrollToTheRight(topRow);
    // Only after scrolling does the configuration panel's right edge come inside the window.
    EXPECT_TRUE(waitFor([&] { return sceneRect(configuration).right() <= window_->width(); }))
        << sceneRect(configuration).right();
}

TEST_F(WindowSizeTest, ATableWiderThanTheWindowScrollsSidewaysWithItsHeading) {
    showFields(kEveryOptionalField);
    chooseFirmware();
    ASSERT_NO_FATAL_FAILURE(resizeTo(kSmallest));
    // The last optional column is the bootloader version; its heading shows that every column has
    // been built.
    ASSERT_TRUE(waitFor([&] { return heading(QStringLiteral("blVer")) != nullptr; }));
    auto *table = qobject_cast<QQuickItem *>(findObject(QStringLiteral("deviceTableWidget")));
    ASSERT_NE(table, nullptr);
    ASSERT_GT(table->property("contentWidth").toDouble(), table->width());
    // Before scrolling, the last heading lies past the table's right edge, which is what makes the
    // later scroll meaningful.
    EXPECT_GT(sceneRect(heading(QStringLiteral("blVer"))).right(), sceneRect(table).right());

    scrollToTheRight(table);
    const QString mac = QStringLiteral("00:1a:2b:0c:00:01");
    EXPECT_TRUE(waitFor([&] { return sceneRect(heading(QStringLiteral("blVer"))).right() <= sceneRect(table).right(); }));
    const QQuickItem *lastCell = inRow(mac, QStringLiteral("cell:blVer"));
    ASSERT_NE(lastCell, nullptr);
    // The last cell and its heading share a left edge after scrolling, so the heading moves with
    // the rows.
    EXPECT_EQ(sceneRect(lastCell).left(), sceneRect(heading(QStringLiteral("blVer"))).left());
    EXPECT_LE(sceneRect(lastCell).right(), sceneRect(table).right());
}

TEST_F(WindowSizeTest, ScrolledToTheEndTheLastRowStandsClearOfTheSidewaysBar) {
    QString lastMac;
    // Adds devices 3 to 30, giving 30 with the two from SetUp; for i = 7 the MAC ends in 07 and
    // the address is 10.0.0.17.
    for (int i = 3; i <= 30; ++i) {
        lastMac = QStringLiteral("00:1a:2b:0c:00:%1").arg(i, 2, 10, QChar(u'0'));
        storeDevice(school_, {lastMac, QStringLiteral("Room %1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("KS-SIM"),
                              QStringLiteral("10.0.0.%1").arg(10 + i)});
    }
    // Only the rows near the view are made, so the list itself is counted.
    container_.read(tidewell::deviceRepositoryProvider)->initFromDB();
    // Counting the list instead of the drawn rows, since rows far from the view are not made.
    ASSERT_TRUE(waitFor([&] { return deviceList().state().size() == 30; }));
    showFields(kEveryOptionalField);
    ASSERT_NO_FATAL_FAILURE(resizeTo(kSmallest));
    auto *table = qobject_cast<QQuickItem *>(findObject(QStringLiteral("deviceTableWidget")));
    const QQuickItem *bar = findVisible(QStringLiteral("deviceTableSidewaysBar"));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(bar, nullptr);

    scrollToTheRight(table);
    // The list learns its full height as it makes the rows near the end: scroll again until the
    // end stays put and the last row is made.
    ASSERT_TRUE(waitFor([&] {
        // The bottom scroll position is originY plus contentHeight plus bottomMargin minus the
        // view height; the margin is what lets the last row end above the sideways bar.
        const double end = table->property("originY").toDouble() + table->property("contentHeight").toDouble() +
                           table->property("bottomMargin").toDouble() - table->height();
        // Each pass sets contentY to the current end and keeps waiting until the end stops moving
        // and the last row exists.
        if (table->property("contentY").toDouble() != end) {
            table->setProperty("contentY", end);
            return false;
        }
        return row(lastMac) != nullptr;
    }));
    EXPECT_LE(sceneRect(row(lastMac)).bottom(), sceneRect(bar).top())
        << "the bar " << sceneRect(bar).top() << " to " << sceneRect(bar).bottom();
    // The bar must also lie inside the table, not below it.
    EXPECT_LE(sceneRect(bar).bottom(), sceneRect(table).bottom());
}

TEST_F(WindowSizeTest, TheUsualWindowShowsEveryColumnWithoutScrolling) {
    showFields(kEveryOptionalField);
    chooseFirmware();
    ASSERT_NO_FATAL_FAILURE(resizeTo(kUsual));
    ASSERT_TRUE(waitFor([&] { return heading(QStringLiteral("blVer")) != nullptr; }));
    const auto *table = qobject_cast<QQuickItem *>(findObject(QStringLiteral("deviceTableWidget")));
    EXPECT_LE(sceneRect(heading(QStringLiteral("blVer"))).right(), sceneRect(table).right());
    const QQuickItem *topRow = findVisible(QStringLiteral("actionsBarScroller"));
    // Equal content width and width mean the top row has nothing to scroll at this size.
    EXPECT_EQ(topRow->property("contentWidth").toDouble(), topRow->width());
    for (const QString &part : {QStringLiteral("nameText"), QStringLiteral("rangeText")}) {
        EXPECT_FALSE(schoolRowPart(part)->property("truncated").toBool()) << part.toStdString();
    }
}

// For the reviewer: both sizes with every column chosen, a firmware chosen and a row ticked.
class WindowSizesEndToEndTest : public WindowSizeTest {};

TEST_F(WindowSizesEndToEndTest, EveryColumnIsPicturedAtTheSmallestAndTheUsualWindow) {
    const qint64 south = storeSchool(QStringLiteral("South Annex"), QHostAddress(QStringLiteral("10.0.1.1")),
                                     QHostAddress(QStringLiteral("10.0.1.60")));
    storeDevice(south, {QStringLiteral("00:1a:2b:0c:01:01"), QStringLiteral("Library"), QStringLiteral("KS-SIM"),
                        QStringLiteral("10.0.1.21"), QStringLiteral("8005")});
    storeDevice(south, {QStringLiteral("00:1a:2b:0c:01:02"), QStringLiteral("Base"), QStringLiteral("KS-BASE2"),
                        QStringLiteral("10.0.1.22")});
    loadDevices(4);
    showFields(kEveryOptionalField);
    chooseFirmware();
    // The header is waited for because the count only reaches this value after the firmware has
    // been chosen.
    ASSERT_TRUE(waitFor([&] { return headerText() == QStringLiteral("2 of 4 devices highlighted"); }))
        << headerText().toStdString();
    // Ticking the Hall device puts one checked row box into the pictures.
    for (const tidewell::DeviceDBPtr &device : deviceList().state()) {
        if (device->name == QStringLiteral("Hall")) {
            deviceListService().setTargetSelected(true, device);
        }
    }

    ASSERT_NO_FATAL_FAILURE(resizeTo(kUsual));
    ASSERT_TRUE(waitFor([&] { return heading(QStringLiteral("blVer")) != nullptr; }));
    // The pictures are taken only once every check mark animation has ended, so they do not catch
    // a half-drawn mark.
    ASSERT_TRUE(waitFor([&] { return checkMarksSettled(); }));
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("window-1280x800")));

    ASSERT_NO_FATAL_FAILURE(resizeTo(kSmallest));
    ASSERT_TRUE(waitFor([&] { return checkMarksSettled(); }));
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("window-1024x768")));

    // Both the top row and the table are scrolled fully right before the last picture, so their
    // far ends are shown together.
    scrollToTheRight(findVisible(QStringLiteral("actionsBarScroller")));
    scrollToTheRight(qobject_cast<QQuickItem *>(findObject(QStringLiteral("deviceTableWidget"))));
    const QQuickItem *configuration = findVisible(QStringLiteral("configurationSelectorWidget"));
    ASSERT_TRUE(waitFor([&] { return sceneRect(configuration).right() <= window_->width(); }));
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("window-1024x768-scrolled")));
}

} // namespace
