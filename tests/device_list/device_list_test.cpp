/*
 * Tests DeviceList, read through a ProviderContainer: how it merges, finds and updates records,
 * and how often it publishes. update replaces a listed device in its own position when the MAC
 * ends the same and the school is equal, and appends anything else. The replacing record is the
 * one kept, and it takes the display name and hardware type it lacks from the record it replaces.
 * setDeviceStatus and removeDevices find records by equality, setUpdateState finds them by
 * address, and entryOf and setUpdateStateOf by MAC suffix and school. The last test checks the
 * table from update steps to device statuses.
 */
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/domain/device_status_extension.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "device_records.h"

#include <gtest/gtest.h>

namespace {

using tidewell::DeviceDBPtr;
using tidewell::DeviceStatus;

class DeviceListTest : public testing::Test {
protected:
    DeviceListTest() {
        // Each publication of the list bumps published_; tests zero it after their setup so that
        // it counts only the call under test.
        watching_ = container_.listen(tidewell::deviceListProvider, [this] { ++published_; });
    }

    tidewell::DeviceList &list() { return *container_.read(tidewell::deviceListProvider); }

    tidewell::ProviderContainer container_;
    ks::Subscription watching_;
    int published_ = 0;
};

TEST_F(DeviceListTest, UpdateMergesOnTheMacSuffixAndTheSchool) {
    struct Case {
        const char *name;
        QString listedMac;
        qint64 listedSchool;
        QString incomingMac;
        qint64 incomingSchool;
        bool replaces;
    };
    // The suffix compared is the last four octets: a four-octet MAC matches, and a different first
    // two octets still match. The comparison is case-sensitive and also needs the same school.
    const Case cases[] = {
        {"same device", "00:1a:2b:3c:4d:5e", 1, "00:1a:2b:3c:4d:5e", 1, true},
        {"found in its bootloader", "00:1a:2b:3c:4d:5e", 1, "2b:3c:4d:5e", 1, true},
        {"back from its bootloader", "2b:3c:4d:5e", 1, "00:1a:2b:3c:4d:5e", 1, true},
        {"other maker prefix, same suffix", "00:1a:2b:3c:4d:5e", 1, "ff:ee:2b:3c:4d:5e", 1, true},
        {"same MAC in another school", "00:1a:2b:3c:4d:5e", 1, "00:1a:2b:3c:4d:5e", 2, false},
        {"suffix differs in case", "00:1a:2b:3c:4d:5e", 1, "2B:3C:4D:5E", 1, false},
        {"other device", "00:1a:2b:3c:4d:5e", 1, "00:1a:2b:3c:4d:5f", 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceDBPtr first = listedDevice(QStringLiteral("00:00:00:00:00:01"), 1);
        const DeviceDBPtr listed = listedDevice(c.listedMac, c.listedSchool);
        const DeviceDBPtr last = listedDevice(QStringLiteral("00:00:00:00:00:03"), 1);
        list().setState({first, listed, last});
        const DeviceDBPtr incoming = listedDevice(c.incomingMac, c.incomingSchool);
        published_ = 0;

        list().update({incoming});

        // A replacement takes the listed record's middle position; an unmatched record is appended
        // after last.
        const std::vector<DeviceDBPtr> expected = c.replaces ? std::vector<DeviceDBPtr>{first, incoming, last}
                                                             : std::vector<DeviceDBPtr>{first, listed, last, incoming};
        EXPECT_EQ(list().state(), expected);
        EXPECT_EQ(published_, 1);
    }
}

TEST_F(DeviceListTest, AReplacingDeviceKeepsTheProductFieldsItLacksAndBringsEverythingElse) {
    const DeviceDBPtr listed =
        listedDevice(QStringLiteral("00:1a:2b:3c:4d:5e"), 1, QStringLiteral("10.0.0.5"), QStringLiteral("0a1b"));
    listed->displayName = QStringLiteral("Amplifier");
    listed->renameApi = QStringLiteral("/cfg/devname.cgi");
    listed->status = DeviceStatus::online;
    list().setState({listed});

    // The found record has a new address, a bootloader status, and no hardware type or display
    // name.
    const DeviceDBPtr found = listedDevice(QStringLiteral("2b:3c:4d:5e"), 1, QStringLiteral("10.0.0.6"));
    found->status = DeviceStatus::bootloader;
    list().update({found});

    ASSERT_EQ(list().state(), std::vector<DeviceDBPtr>{found});
    // The list holds the incoming object itself, changed in place. Display name and hardware type
    // come from the replaced record, while renameApi, status and address stay as found brought
    // them, so renameApi is not carried over.
    EXPECT_EQ(found->displayName, QStringLiteral("Amplifier"));
    EXPECT_EQ(found->hwdevtype, QStringLiteral("0a1b"));
    EXPECT_EQ(found->renameApi, std::nullopt);
    EXPECT_EQ(found->status, DeviceStatus::bootloader);
    EXPECT_EQ(found->ip, QHostAddress(QStringLiteral("10.0.0.6")));

    const DeviceDBPtr renamed =
        listedDevice(QStringLiteral("2b:3c:4d:5e"), 1, QStringLiteral("10.0.0.6"), QStringLiteral("0c0c"));
    renamed->displayName = QStringLiteral("Mixer");
    // A replacing record that has its own name and type keeps them over those of the record it
    // replaces.
    list().update({renamed});
    EXPECT_EQ(renamed->displayName, QStringLiteral("Mixer"));
    EXPECT_EQ(renamed->hwdevtype, QStringLiteral("0c0c"));
}

TEST_F(DeviceListTest, DevicesOfOneUpdateMatchEachOther) {
    const DeviceDBPtr first = listedDevice(QStringLiteral("00:1a:2b:3c:4d:5e"), 1);
    first->displayName = QStringLiteral("Amplifier");
    const DeviceDBPtr second = listedDevice(QStringLiteral("2b:3c:4d:5e"), 1);
    // The second record matches the first within the same call, replaces it and inherits its name,
    // with one publication for the whole update.
    list().update({first, second});
    EXPECT_EQ(list().state(), std::vector<DeviceDBPtr>{second});
    EXPECT_EQ(second->displayName, QStringLiteral("Amplifier"));
    EXPECT_EQ(published_, 1);
}

TEST_F(DeviceListTest, StatusesAndRemovalsFindDevicesByEquality) {
    const DeviceDBPtr a = listedDevice(QStringLiteral("00:00:00:00:00:0a"), 1, QStringLiteral("10.0.0.10"));
    const DeviceDBPtr b = listedDevice(QStringLiteral("00:00:00:00:00:0b"), 1, QStringLiteral("10.0.0.11"));
    const DeviceDBPtr bInSchool2 = listedDevice(QStringLiteral("00:00:00:00:00:0b"), 2, QStringLiteral("10.0.0.11"));
    list().setState({a, b, bInSchool2});

    // A copy reloaded from the store stands for the listed record.
    list().setDeviceStatus({listedDevice(QStringLiteral("00:00:00:00:00:0b"), 1)}, DeviceStatus::offline);
    EXPECT_EQ(b->status, DeviceStatus::offline);
    EXPECT_EQ(a->status, DeviceStatus::unknown);
    EXPECT_EQ(bInSchool2->status, DeviceStatus::unknown);

    list().removeDevices({listedDevice(QStringLiteral("00:00:00:00:00:0a"), 1)});
    EXPECT_EQ(list().state(), (std::vector<DeviceDBPtr>{b, bInSchool2}));
    // setState, setDeviceStatus and removeDevices published once each.
    EXPECT_EQ(published_, 3);
}

TEST_F(DeviceListTest, AnUpdateStepReachesTheFirstDeviceWithItsAddressOnly) {
    const DeviceDBPtr a = listedDevice(QStringLiteral("00:00:00:00:00:0a"), 1, QStringLiteral("10.0.0.10"));
    const DeviceDBPtr twin = listedDevice(QStringLiteral("00:00:00:00:00:0a"), 2, QStringLiteral("10.0.0.10"));
    list().setState({a, twin});
    published_ = 0;

    list().setUpdateState(
        QHostAddress(QStringLiteral("10.0.0.10")),
        ks::UpdateStatus(QStringLiteral("10.0.0.10"), std::nullopt, ks::MicrochipUpdateStep::uploading));
    EXPECT_EQ(a->status, DeviceStatus::updating);
    EXPECT_EQ(twin->status, DeviceStatus::unknown);
    EXPECT_EQ(published_, 1);

    // No device has this address, so nothing changes and nothing is published.
    list().setUpdateState(
        QHostAddress(QStringLiteral("10.0.0.99")),
        ks::UpdateStatus(QStringLiteral("10.0.0.99"), std::nullopt, ks::MicrochipUpdateStep::running));
    EXPECT_EQ(published_, 1);
}

TEST_F(DeviceListTest, AnUpdateStepForARecordReachesTheDeviceThatIsThatRecordWhateverItsAddress) {
    const DeviceDBPtr other = listedDevice(QStringLiteral("00:00:00:00:00:0b"), 1, QStringLiteral("10.0.0.10"));
    const DeviceDBPtr moved = listedDevice(QStringLiteral("00:1a:00:00:00:0a"), 1, QStringLiteral("10.0.0.20"));
    const DeviceDBPtr twinInSchool2 = listedDevice(QStringLiteral("00:1a:00:00:00:0a"), 2, QStringLiteral("10.0.0.10"));
    list().setState({other, moved, twinInSchool2});
    published_ = 0;
    // As selected: at the other device's address, its MAC as a bootloader reports it.
    const DeviceDBPtr record = listedDevice(QStringLiteral("00:00:00:0a"), 1, QStringLiteral("10.0.0.10"));
    const ks::UpdateStatus uploading(QStringLiteral("10.0.0.10"), std::nullopt, ks::MicrochipUpdateStep::uploading);

    // The record's four-octet MAC ends like moved's and its school is 1, so it finds moved. This
    // holds even though other sits at the record's address and twinInSchool2 has both that address
    // and moved's MAC.
    EXPECT_EQ(list().entryOf(*record), moved);
    list().setUpdateStateOf(*record, uploading);

    EXPECT_EQ(moved->status, DeviceStatus::updating);
    EXPECT_EQ(other->status, DeviceStatus::unknown);
    EXPECT_EQ(twinInSchool2->status, DeviceStatus::unknown);
    EXPECT_EQ(published_, 1);

    // With moved gone no entry matches, so entryOf gives null and setUpdateStateOf publishes
    // nothing.
    list().removeDevices({moved});
    published_ = 0;
    EXPECT_EQ(list().entryOf(*record), nullptr);
    list().setUpdateStateOf(*record, uploading);
    EXPECT_EQ(published_, 0);
}

TEST(DeviceStatusExtension, MapsEveryUpdateStepOntoAStatus) {
    using Step = ks::MicrochipUpdateStep;
    // Each microchip step listed maps to a status; the microphone kind's running step maps to
    // unknown, not online.
    const std::pair<ks::UpdateStep, DeviceStatus> cases[] = {
        {Step::running, DeviceStatus::online},
        {Step::bootloader, DeviceStatus::bootloader},
        {Step::resetRun, DeviceStatus::updating},
        {Step::waiting, DeviceStatus::updating},
        {Step::uploading, DeviceStatus::updating},
        {Step::failure, DeviceStatus::fail},
        {Step::configuration, DeviceStatus::configuration},
        {Step::connectionTimeout, DeviceStatus::offline},
        {ks::MicrophoneUpdateStep::running, DeviceStatus::unknown},
    };
    for (const auto &[step, status] : cases) {
        // On failure the expected status is printed by name.
        EXPECT_EQ(tidewell::DeviceStatusExtension::fromUpdateStatus(ks::UpdateStatus(QString(), std::nullopt, step)),
                  status)
            << tidewell::toString(status).toStdString();
    }
}

} // namespace
