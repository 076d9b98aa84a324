/*
 * Unit tests for the record types and repositories, with no serial ports involved. They cover
 * battery level texts, privacy-mode letters, how an unreported value becomes none, the connection
 * repository failing without a connection, and the found-list repository publishing each change.
 */
#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_list_repo.h"
#include "ks_tidewell_app/src/features/mic_update/domain/battery_level.h"
#include "ks_tidewell_app/src/features/mic_update/domain/mic_info.h"
#include "ks_tidewell_app/src/features/mic_update/domain/shadeon_info.h"

#include "ks_firmware_loader/src/async/error_text.h"

#include <gtest/gtest.h>

namespace {

using tidewell::BatteryLevel;
using tidewell::ShadeonInfo;

// Runs action and returns the text form of whatever it throws, or "no failure" when it returns
// normally.
template <typename Action>
QString failureOf(Action action) {
    try {
        action();
    } catch (...) {
        return ks::errorText(std::current_exception());
    }
    return QStringLiteral("no failure");
}

TEST(BatteryLevelTest, TheReportedTextsMapExactlyAndAnyOtherFails) {
    const struct {
        QString text;
        BatteryLevel level;
        QString textForm;
    } cases[] = {
        {"GOOD", BatteryLevel::good, "BatteryLevel.good"},
        {"LOW", BatteryLevel::low, "BatteryLevel.low"},
        {"VERY LOW", BatteryLevel::veryLow, "BatteryLevel.veryLow"},
        {"n/a", BatteryLevel::unknown, "BatteryLevel.unknown"},
    };
    for (const auto &c : cases) {
        // Matching is exact: case and spacing must be exactly as the microphone reports them, and
        // each level also has its own text form.
        EXPECT_EQ(tidewell::batteryLevelFromString(c.text), c.level);
        EXPECT_EQ(tidewell::toString(c.level), c.textForm);
    }
    // Lower case, mixed case, upper-case N/A and empty text all fail, with the offending text
    // appended to the message.
    for (const QString text : {"good", "Very Low", "N/A", ""}) {
        EXPECT_EQ(failureOf([&] { tidewell::batteryLevelFromString(text); }),
                  QStringLiteral("Invalid argument(s): Invalid battery level: ") + text);
    }
}

TEST(ShadeonInfoTest, LettersAToDHaveTheirTextsAndAnythingElseIsUnknown) {
    const struct {
        std::optional<QString> letter;
        ShadeonInfo value;
        QString text;
    } cases[] = {
        {"A", ShadeonInfo::A, "Disabled"},      {"B", ShadeonInfo::B, "Enabled"},
        {"C", ShadeonInfo::C, "Disabled"},      {"D", ShadeonInfo::D, "Disabled"},
        {"E", ShadeonInfo::unknown, "Unknown"}, {std::nullopt, ShadeonInfo::unknown, "Unknown"},
    };
    // Only B maps to Enabled; A, C and D read Disabled, and any other letter or no letter at all
    // gives unknown.
    for (const auto &c : cases) {
        EXPECT_EQ(tidewell::shadeonInfoOf(c.letter), c.value);
        EXPECT_EQ(tidewell::displayText(c.value), c.text);
    }
    EXPECT_EQ(tidewell::toString(ShadeonInfo::B), QStringLiteral("ShadeonInfo.B"));
}

TEST(MicInfoTest, AValueTheMicrophoneDidNotReportIsNoneNeverAnEmptyText) {
    EXPECT_EQ(tidewell::reported(QStringLiteral("EU")), QStringLiteral("EU"));
    // Both empty text and n/a count as not reported, and both become none.
    EXPECT_EQ(tidewell::reported(QString()), std::nullopt);
    EXPECT_EQ(tidewell::reported(QStringLiteral("n/a")), std::nullopt);
}

TEST(MicRepoTest, WithoutAConnectionTheInfoCannotBeReadOrReplaced) {
    tidewell::MicConnectionRepo repo;
    // A new repository holds no connection, so both the read and the write throw, each naming its
    // method in the message.
    EXPECT_EQ(failureOf([&] { repo.getInfo(); }),
              QStringLiteral("Exception: micConnectionRepo: getInfo: No connection to a microphone"));
    EXPECT_EQ(failureOf([&] { repo.updateInfo({}); }),
              QStringLiteral("Exception: micConnectionRepo: updateInfo: No connection to a microphone"));
}

TEST(MicRepoTest, EachChangeOfTheFoundListPublishesANewList) {
    tidewell::MicListRepo repo;
    int published = 0;
    const ks::Subscription watching = repo.onChange([&published] { ++published; });
    const tidewell::MicShortInfo found{"Mic 1", "Pelarine", "n/a", "v1.23", "0A:1B:2C:3D", "02-4F-1A-33-9C"};
    repo.add(found, QStringLiteral("ttyA"));
    // The same info under a second port adds a second entry instead of replacing the first.
    repo.add(found, QStringLiteral("ttyB"));
    ASSERT_EQ(repo.state().size(), 2);
    EXPECT_EQ(repo.state().at(1), (tidewell::MicListEntry{found, QStringLiteral("ttyB")}));
    repo.clear();
    EXPECT_TRUE(repo.state().isEmpty());
    // Two adds and one clear give three publishes, one for each change.
    EXPECT_EQ(published, 3);
}

} // namespace
