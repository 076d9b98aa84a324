/*
 * Tests how the device list's column choice is stored in the "displayColumns" setting and turned
 * into the columns shown. loadedColumns reads the repository from a provider container, fetches
 * the stored columns and passes only their fields to DeviceListColumns::set, which orders them by
 * table position, so stored order values have no effect on what is shown. TemporarySettings keeps
 * each test's settings apart, and a log capture on the "data" category collects lines so tests can
 * require exactly one SEVERE record and the default columns for a broken setting.
 */
#include "ks_tidewell_app/src/features/device_list/application/device_list_columns.h"
#include "ks_tidewell_app/src/features/device_list/data/device_list_selected_columns_repo.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "log_capture.h"
#include "run_until_done.h"
#include "temporary_settings.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using testing_support::runUntilDone;
using tidewell::DeviceDataField;
using tidewell::DeviceListColumnDefinition;

const QString kSetting = QStringLiteral("displayColumns");
// The fields in table-position order, as the decoder's errors list them: cfgVer is at index 7 and
// blVer at 10, matching the positions seen below.
const QString kSupported =
    QStringLiteral("schoolId, name, ip, mac, product, type, fwVer, cfgVer, caclVer, hwId, blVer");

// Drops the order values and keeps the fields in list order, so comparisons ignore positions.
QList<DeviceDataField> fieldsOf(const QList<DeviceListColumnDefinition> &columns) {
    QList<DeviceDataField> fields;
    for (const auto &column : columns) {
        fields.append(column.field);
    }
    return fields;
}

// The columns shown when the setting is absent or cannot be read.
const QList<DeviceDataField> kDefaultFields{DeviceDataField::schoolId, DeviceDataField::name,    DeviceDataField::ip,
                                            DeviceDataField::mac,      DeviceDataField::product, DeviceDataField::type};

class ColumnSettingTest : public testing::Test {
protected:
    // The columns the table would show after loading the setting, and the SEVERE lines of "data".
    QList<DeviceDataField> loadedColumns() {
        const auto repo = container_.read(tidewell::deviceListColumnsRepoProvider);
        tidewell::DeviceListColumns columns;
        // set receives only the fields and sorts them by table position itself.
        columns.set(fieldsOf(runUntilDone(repo->fetchColumns())));
        return fieldsOf(columns.state());
    }

    // Anchored at the line start, so only records logged at SEVERE level match.
    QStringList severeLines() const { return dataLog_.lines.filter(QRegularExpression(QStringLiteral("^SEVERE "))); }

    TemporarySettings settings_;
    testing_support::LogCapture dataLog_{QStringLiteral("data")};
    tidewell::ProviderContainer container_;
};

TEST_F(ColumnSettingTest, StoredChoicesAreShownInTableOrder) {
    struct Case {
        const char *name;
        std::optional<QString> stored;
        QList<DeviceDataField> shown;
    };
    // Stored as mac, ip, schoolId, they show as schoolId, ip, mac. A fractional order of 9.75 is
    // read without complaint and then ignored. An empty list shows no columns rather than the
    // default ones.
    const Case cases[] = {
        {"absent", std::nullopt, kDefaultFields},
        {"mac before ip",
         QStringLiteral(R"([{"field":"mac","order":3},{"field":"ip","order":2},{"field":"schoolId","order":0}])"),
         {DeviceDataField::schoolId, DeviceDataField::ip, DeviceDataField::mac}},
        {"stored orders are ignored",
         QStringLiteral(R"([{"field":"blVer","order":0},{"field":"name","order":9.75}])"),
         {DeviceDataField::name, DeviceDataField::blVer}},
        {"empty list", QStringLiteral("[]"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the key so the "absent" case really has no setting and no case sees the one
        // before it.
        QSettings().remove(kSetting);
        if (c.stored) {
            TemporarySettings::set(kSetting, *c.stored);
        }
        EXPECT_EQ(loadedColumns(), c.shown);
    }
    // None of these well-formed settings may log a SEVERE line.
    EXPECT_EQ(severeLines(), QStringList());
}

TEST_F(ColumnSettingTest, AnUnreadableSettingGivesTheDefaultAndOneSevereRecord) {
    struct Case {
        const char *name;
        QString stored;
        // The logged text, or only its start when the decoder words it.
        QString logged;
        bool exact;
    };
    // Field errors have a fixed text ending in the supported list; the other cases check only the
    // start. An order of 1e400 does not fit in a double and fails like broken JSON.
    const Case cases[] = {
        {"unknown field", QStringLiteral(R"([{"field":"serial","order":3}])"),
         QStringLiteral("SEVERE Invalid argument(s): `serial` is not one of the supported values: ") + kSupported,
         true},
        {"no field", QStringLiteral(R"([{"order":3}])"),
         QStringLiteral("SEVERE Invalid argument(s): A value must be provided. Supported values: ") + kSupported, true},
        {"not JSON", QStringLiteral("[{\"field\":"), QStringLiteral("SEVERE Exception: "), false},
        {"an order beyond a double", QStringLiteral(R"([{"field":"name","order":1e400}])"),
         QStringLiteral("SEVERE Exception: "), false},
        {"not a list", QStringLiteral(R"({"field":"mac","order":3})"), QStringLiteral("SEVERE Invalid argument(s): "),
         false},
        {"element not an object", QStringLiteral(R"(["mac"])"), QStringLiteral("SEVERE Invalid argument(s): "), false},
        {"order not a number", QStringLiteral(R"([{"field":"mac","order":"3"}])"),
         QStringLiteral("SEVERE Invalid argument(s): "), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the single-record check counts only this case's lines.
        dataLog_.lines.clear();
        TemporarySettings::set(kSetting, c.stored);
        EXPECT_EQ(loadedColumns(), kDefaultFields);
        ASSERT_EQ(severeLines().size(), 1);
        if (c.exact) {
            EXPECT_EQ(severeLines()[0], c.logged);
        } else {
            EXPECT_TRUE(severeLines()[0].startsWith(c.logged)) << severeLines()[0].toStdString();
        }
        // The broken setting stays until the next choice overwrites it.
        EXPECT_EQ(TemporarySettings::value(kSetting).toString(), c.stored);
    }
}

TEST_F(ColumnSettingTest, AChoiceIsWrittenAsCompactJsonAndReadBackInItsOrder) {
    const auto repo = container_.read(tidewell::deviceListColumnsRepoProvider);
    // of() gives a field its table position (cfgVer 7, schoolId 0), while an explicit {hwId, 4}
    // keeps 4. The repository writes them compact and in the given order, and reads them back
    // unsorted.
    const QList<DeviceListColumnDefinition> chosen{DeviceListColumnDefinition::of(DeviceDataField::cfgVer),
                                                   DeviceListColumnDefinition::of(DeviceDataField::schoolId),
                                                   {DeviceDataField::hwId, 4}};
    runUntilDone(repo->storeColumns(chosen));

    EXPECT_EQ(
        TemporarySettings::value(kSetting).toString(),
        QStringLiteral(R"([{"field":"cfgVer","order":7},{"field":"schoolId","order":0},{"field":"hwId","order":4}])"));
    EXPECT_EQ(runUntilDone(repo->fetchColumns()), chosen);
}

// A new DeviceListColumns holds the three fixed fields at positions 0, 1 and 2. set sorts blVer
// (10), mac (3) and name (1) into name, mac, blVer.
TEST(DeviceListColumns, StartWithTheFixedFieldsAndSetSortsByTablePosition) {
    tidewell::DeviceListColumns columns;
    EXPECT_EQ(columns.state(),
              (QList<DeviceListColumnDefinition>{
                  {DeviceDataField::schoolId, 0}, {DeviceDataField::name, 1}, {DeviceDataField::ip, 2}}));
    columns.set({DeviceDataField::blVer, DeviceDataField::mac, DeviceDataField::name});
    EXPECT_EQ(columns.state(),
              (QList<DeviceListColumnDefinition>{
                  {DeviceDataField::name, 1}, {DeviceDataField::mac, 3}, {DeviceDataField::blVer, 10}}));
}

} // namespace
