/*
 * Tests the configuration-file selector on the file selector screen. SetUp stores one school and
 * four devices on hosts 40 to 43. Three are KS-SIM with hw id 0a1b: one has no revision, one has
 * revision 8012 and one has 0007. The fourth is a KS-AMP4 with hw id 021b. A file is chosen by
 * queueing a pick, clicking select_config and answering the verify dialog. The result is read from
 * the file-name box, the configurationFileProvider state, the device-list filters and the
 * selection. A parameterised test also chooses a firmware archive and checks that only devices
 * fitting both files are highlighted.
 */
#include "file_selector_screen_fixture.h"

#include "ks_tidewell_app/src/features/device_list/application/filtered_devices.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

const QString kDialog = QStringLiteral("configurationInfoDialog");

class ConfigurationSelectorTest : public FileSelectorScreenTest {
protected:
    void SetUp() override {
        FileSelectorScreenTest::SetUp();
        const qint64 school = storeSchool(40, 43);
        storeDevice(school, 40, QStringLiteral("KS-SIM"), QStringLiteral("0a1b"));
        storeDevice(school, 41, QStringLiteral("KS-SIM"), QStringLiteral("0a1b"), QStringLiteral("8012"));
        storeDevice(school, 42, QStringLiteral("KS-SIM"), QStringLiteral("0a1b"), QStringLiteral("0007"));
        storeDevice(school, 43, QStringLiteral("KS-AMP4"), QStringLiteral("021b"));
        // The list must show all four stored devices before any test starts.
        loadDeviceList(4);
    }

    void chooseThroughTheDialog(const QString &path, const QString &button = QStringLiteral("Select")) {
        queuePick(path);
        click(find(QStringLiteral("select_config")));
        answerDialog(kDialog, button);
    }

    QString boxName() const { return textOf(findVisible(QStringLiteral("configurationFileName"))); }
    bool hintShown() const { return shown(QStringLiteral("configurationFileHint")); }
    // Returns no value while no configuration file is chosen.
    std::optional<tidewell::ConfigurationData> chosen() {
        return container_.read(tidewell::configurationFileProvider)->state();
    }
};

// The first file is chosen, then a cancelled pick and a file holding only a short header follow.
// Neither may open the dialog, show a snack bar or replace the chosen file.
TEST_F(ConfigurationSelectorTest, ACancelledPickOrAnUnreadableFileShowsNothingAndKeepsTheChoice) {
    chooseThroughTheDialog(writeConfiguration(QStringLiteral("kept.cfg")));
    queueCancelledPick();
    click(find(QStringLiteral("select_config")));
    queuePick(writeFile(QStringLiteral("short.cfg"), "KSCFG"));
    click(find(QStringLiteral("select_config")));

    // All three queued answers are used up and three picks were asked for, so both later clicks
    // have been handled.
    ASSERT_TRUE(waitFor([&] { return filePicker_->answers.empty() && filePicker_->asked.size() == 3; }));
    EXPECT_FALSE(dialogOpen(kDialog));
    EXPECT_TRUE(snackBars_.isEmpty());
    EXPECT_EQ(boxName(), QStringLiteral("kept.cfg"));
    EXPECT_TRUE(filterHas(tidewell::DeviceListFilterKeys::configFileFilter));
    EXPECT_EQ(filePicker_->asked.back().label, QStringLiteral("configuration file"));
    EXPECT_EQ(filePicker_->asked.back().extension, QStringLiteral("cfg"));
    // The log line is written on each of the three clicks, including the two that choose nothing.
    EXPECT_EQ(presentationLog_.lines.count(QStringLiteral("INFO Select Configfile")), 3);
}

// A device is selected before the second pick, to show that cancelling keeps the selection as well
// as the earlier file.
TEST_F(ConfigurationSelectorTest, TheVerifyDialogShowsTheFileAndCancelChangesNothing) {
    chooseThroughTheDialog(writeConfiguration(QStringLiteral("first.cfg")));
    select(listedAt(41));

    queuePick(writeConfiguration(QStringLiteral("dev18.cfg")));
    click(find(QStringLiteral("select_config")));
    ASSERT_TRUE(waitFor([&] { return dialogOpen(kDialog); }));
    EXPECT_EQ(findObject(kDialog)->property("title").toString(), QStringLiteral("Verify Configuration"));
    // The dialog text is compared exactly, including its spaces and newlines.
    EXPECT_EQ(dialogText(kDialog),
              QStringLiteral("Filename:\n dev18.cfg \n\nDevice hw id:\n 0a1b\nConfig version:\n 18(dev)\n"));
    answerDialog(kDialog, QStringLiteral("Cancel"));

    EXPECT_EQ(boxName(), QStringLiteral("first.cfg"));
    EXPECT_EQ(chosen()->filename, QStringLiteral("first.cfg"));
    EXPECT_TRUE(filterHas(tidewell::DeviceListFilterKeys::configFileFilter));
    EXPECT_EQ(selectedCount(), 1U);
}

// Choosing the file drops the earlier selection, so the update button stays disabled until a
// device is selected again.
TEST_F(ConfigurationSelectorTest, SelectChoosesTheFileAndRemoveForgetsIt) {
    select(listedAt(40));
    chooseThroughTheDialog(writeConfiguration(QStringLiteral("a.cfg")));

    EXPECT_EQ(boxName(), QStringLiteral("a.cfg"));
    EXPECT_EQ(selectedCount(), 0U);
    EXPECT_FALSE(enabled(QStringLiteral("update_config")));
    EXPECT_TRUE(selectDevicesTipBecomes(QStringLiteral("Config"), true));
    select(listedAt(40));
    ASSERT_TRUE(waitFor([&] { return enabled(QStringLiteral("update_config")); }));
    EXPECT_TRUE(selectDevicesTipBecomes(QStringLiteral("Config"), false));

    // Removing the file clears the box (the hint returns), the filter and the provider state, and
    // it disables the update button again.
    click(findVisible(QStringLiteral("configurationFileRemove")));

    ASSERT_TRUE(waitFor([&] { return hintShown(); }));
    EXPECT_FALSE(enabled(QStringLiteral("update_config")));
    EXPECT_FALSE(filterHas(tidewell::DeviceListFilterKeys::configFileFilter));
    EXPECT_FALSE(chosen().has_value());
}

struct BothFiles {
    const char *name;
    // The firmware's device type; the configuration always fits KS-SIM (0a1b).
    quint16 firmwareType;
    // Compared against a sorted list, so the hosts must be listed in ascending order.
    std::vector<int> highlightedHosts;
    const char *header;
};

// gtest prints the parameter by its name instead of its raw bytes.
void PrintTo(const BothFiles &files, std::ostream *out) { *out << files.name; }

class BothFilesTest : public ConfigurationSelectorTest, public testing::WithParamInterface<BothFiles> {};

TEST_P(BothFilesTest, WithBothFilesChosenOnlyDevicesFittingBothAreSetApart) {
    // The firmware is chosen first and confirmed, then the configuration. The firmware filter must
    // still be present after both.
    queuePick(writeArchive(QStringLiteral("fw.cua"), GetParam().firmwareType));
    click(find(QStringLiteral("select_firmware")));
    answerDialog(QStringLiteral("firmwareInfoDialog"), QStringLiteral("Select"));
    chooseThroughTheDialog(writeConfiguration(QStringLiteral("a.cfg")));
    ASSERT_TRUE(filterHas(tidewell::DeviceListFilterKeys::firmwareFilter));

    const tidewell::DeviceListSplit split = *container_.read(tidewell::filteredDevicesProvider);
    std::vector<QString> highlighted;
    for (const auto &device : split.highlighted) {
        highlighted.push_back(device->ip.toString());
    }
    std::vector<QString> expected;
    for (const int host : GetParam().highlightedHosts) {
        expected.push_back(sim::SimulatedNetwork::hostAddress(host).toString());
    }
    // The split's order is not relied on, so both sides are compared in sorted order.
    std::sort(highlighted.begin(), highlighted.end());
    EXPECT_EQ(highlighted, expected);
    // The header updates through the UI later, so the test waits for it and prints the actual text
    // if it never matches.
    EXPECT_TRUE(waitFor([&] {
        return textOf(findVisible(QStringLiteral("deviceListHeader"))) == QString::fromLatin1(GetParam().header);
    })) << textOf(findVisible(QStringLiteral("deviceListHeader"))).toStdString();
}

// Each case's name becomes its test name, so names must be valid gtest identifiers. In the first
// case the firmware fits 40, 41 and 42, and the configuration drops 42, leaving 40 and 41. In the
// second the firmware fits only 43, which the configuration does not fit.
INSTANTIATE_TEST_SUITE_P(
    Types, BothFilesTest,
    testing::Values(
        // The firmware keeps the three KS-SIM devices; the configuration drops the one at revision 0007.
        BothFiles{"FirmwareForTheConfigurationsType", 0x0a1b, {40, 41}, "2 of 4 devices highlighted"},
        // Each file fits devices the other does not: none fits both.
        BothFiles{"FirmwareForAnotherType", 0x021b, {}, "0 of 4 devices highlighted"}),
    [](const testing::TestParamInfo<BothFiles> &info) { return std::string(info.param.name); });

} // namespace
