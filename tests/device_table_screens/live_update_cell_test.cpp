/*
 * Checks the live update cell that a row shows while its device's status is updating. SetUp stores
 * and loads one device, marks it updating and waits for the live dot. feed then pushes update
 * steps into the firmware update service's status stream for that device's address. The tests read
 * the dot colour and the step word after each step, and check that leaving the updating status
 * removes the live cells and brings back the plain status text.
 */
#include "device_table_screen_fixture.h"

namespace {

using tidewell::DeviceStatus;

const QString kMac = QStringLiteral("00:00:00:00:00:01");

// One device shown as updating; its cells are fed through the update service's status channel.
class LiveUpdateCellTest : public DeviceTableScreenTest {
protected:
    void SetUp() override {
        DeviceTableScreenTest::SetUp();
        const qint64 school = storeSchool(QStringLiteral("North"));
        device_ = storeDevice(school, {kMac, QStringLiteral("one")});
        loadDevices(1);
        deviceList().setDeviceStatus({device_}, DeviceStatus::updating);
        // The live dot shows that the row has switched to its updating form, and the tests start
        // only once it exists.
        ASSERT_TRUE(waitFor([&] { return inRow(kMac, QStringLiteral("liveStatusDot")) != nullptr; }));
    }

    // Each status carries the device's address as text, an empty optional and the step. Steps fed
    // one after another are each expected to show in turn.
    void feed(ks::MicrochipUpdateStep step) {
        container_.read(tidewell::firmwareUpdateServiceProvider)
            ->addStatusStreamFor(device_->ip)
            ->add(ks::UpdateStatus(device_->ip.toString(), std::nullopt, step));
    }
    QColor dot() { return colourOf(inRow(kMac, QStringLiteral("liveStatusDot"))); }
    QString word() { return textOf(inRow(kMac, QStringLiteral("liveStep"))); }

    tidewell::DeviceDBPtr device_;
};

TEST_F(LiveUpdateCellTest, BeforeAnyEventTheDotIsAmberAccentWithoutText) {
    // Before any step arrives only the dot shows: there is no step word, no file count and no
    // ordinary status text.
    EXPECT_EQ(dot(), QColor(QStringLiteral("#FFD740")));
    EXPECT_EQ(inRow(kMac, QStringLiteral("liveStep")), nullptr);
    EXPECT_EQ(inRow(kMac, QStringLiteral("liveFiles")), nullptr);
    EXPECT_EQ(inRow(kMac, QStringLiteral("statusText")), nullptr);
}

TEST_F(LiveUpdateCellTest, EachStepShowsItsDotAndWord) {
    using Step = ks::MicrochipUpdateStep;
    struct Case {
        Step step;
        QString colour;
        QString word;
    };
    const std::vector<Case> cases{
        {Step::running, QStringLiteral("#4CAF50"), QString()},
        {Step::resetRun, QStringLiteral("#FFD740"), QStringLiteral("Reset")},
        {Step::bootloader, QStringLiteral("#9E9E9E"), QStringLiteral("Loader")},
        {Step::uploading, QStringLiteral("#FF9800"), QString()},
        {Step::waiting, QStringLiteral("#FFD740"), QStringLiteral("Wait")},
        {Step::configuration, QStringLiteral("#9E9E9E"), QString()},
        {Step::failure, QStringLiteral("#F44336"), QStringLiteral("Fail")},
        {Step::connectionTimeout, QStringLiteral("#9E9E9E"), QString()},
    };
    // Steps with an empty expected word show the dot alone.
    for (const Case &c : cases) {
        feed(c.step);
        EXPECT_TRUE(waitFor([&] { return dot() == QColor(c.colour) && word() == c.word; }))
            << ks::enumName(c.step).toStdString() << " " << dot().name().toStdString() << " "
            << word().toStdString();
    }
}

TEST_F(LiveUpdateCellTest, ARowThatStopsUpdatingDropsItsLiveCells) {
    feed(ks::MicrochipUpdateStep::waiting);
    ASSERT_TRUE(waitFor([&] { return word() == QStringLiteral("Wait"); }));
    deviceList().setDeviceStatus({device_}, DeviceStatus::online);
    EXPECT_TRUE(waitFor([&] { return inRow(kMac, QStringLiteral("liveStatusDot")) == nullptr; }));
    EXPECT_EQ(textOf(inRow(kMac, QStringLiteral("statusText"))), QStringLiteral("Online"));
}

} // namespace
