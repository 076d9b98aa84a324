/*
 * Tests the CSV encoder's quoting rules and the discovery service's export of the device list to
 * export.csv in a chosen documents folder. The encoder tests call its static field and encode
 * functions directly. The export fixture keeps the device list provider watched, fills its state
 * with hand-built devices, runs the export to completion and reads back the written file. The last
 * test points the export at a folder that does not exist and checks the failure text.
 */
#include "ks_tidewell_app/src/features/database/domain/school_db.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_filter.h"
#include "ks_tidewell_app/src/features/discovery/application/discovery_service.h"
#include "ks_tidewell_app/src/features/discovery/domain/csv_encoder.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "failure_text.h"
#include "run_until_done.h"

namespace {

using tidewell::CsvEncoder;
using tidewell::DeviceDBPtr;

// The header line written before any device rows; an empty list exports this alone.
const QByteArray kHeader = "School ID,Device name,IP Address,MAC address,Product,Model,Firmware Version,"
                           "Config Version,CACL Version,Device Type,Bootloader Version";

TEST(CsvEncoder, QuotesOnlyTheFieldsThatHoldASeparatorOrAQuote) {
    const struct {
        QString value;
        QString written;
    } cases[] = {
        {"plain text", "plain text"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"carriage\rreturn", "\"carriage\rreturn\""},
        {"'single' ;tab\t", "'single' ;tab\t"},
    };
    // A field is quoted only when it holds a comma, a double quote, a line feed or a carriage
    // return, and an inner quote is doubled; semicolons, tabs and single quotes pass unquoted.
    for (const auto &c : cases) {
        EXPECT_EQ(CsvEncoder::field(c.value), c.written) << c.value.toStdString();
    }
    // Rows are joined by CRLF with no line end after the last row, and an empty second field
    // leaves a trailing comma.
    EXPECT_EQ(CsvEncoder::encode({{"a", "b"}, {"c,d", ""}}), QStringLiteral("a,b\r\n\"c,d\","));
    EXPECT_EQ(CsvEncoder::encode({}), QString());
}

class CsvExportTest : public testing::Test {
protected:
    CsvExportTest() {
        // The listener holds the device list so the state set by list() stays in place for the
        // export to read.
        watching_ = container_.listen(tidewell::deviceListProvider, [] {});
    }

    // Builds a fresh service on the given folder and runs its export coroutine to completion,
    // returning the path of the written file.
    QString exportTo(const QString &folder) {
        tidewell::DiscoveryServiceOptions options;
        options.documentsFolder = folder;
        const tidewell::DiscoveryService service(container_, options);
        return testing_support::runUntilDone(service.exportData());
    }

    QByteArray exported() {
        QFile file(exportTo(documents_.path()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // When the file cannot be opened the expectation fails and readAll gives an empty array.
        return file.readAll();
    }

    void list(std::vector<DeviceDBPtr> devices) {
        container_.read(tidewell::deviceListProvider)->setState(std::move(devices));
    }

    QTemporaryDir documents_;
    tidewell::ProviderContainer container_;
    ks::Subscription watching_;
};

TEST_F(CsvExportTest, AnEmptyListGivesTheHeaderAloneWithoutALineEnd) {
    const QString path = exportTo(documents_.path());
    EXPECT_EQ(path, QDir(documents_.path()).filePath(QStringLiteral("export.csv")));
    EXPECT_EQ(exported(), kHeader);
}

TEST_F(CsvExportTest, EveryDeviceIsWrittenHiddenOrNotWithItsAwkwardFieldsQuoted) {
    auto school = std::make_shared<tidewell::SchoolDB>();
    school->schoolId = 3;
    school->name = QStringLiteral("North, East");
    auto quoted = std::make_shared<tidewell::DeviceDB>();
    quoted->school.setTarget(school);
    quoted->schoolRef = 3;
    quoted->name = QStringLiteral("Hall \"A\"");
    quoted->ip = QHostAddress(QStringLiteral("10.0.0.5"));
    quoted->mac = QStringLiteral("00:1a:2b:0c:00:14");
    quoted->displayName = QStringLiteral("Amp\nRoom 2");
    quoted->type = QStringLiteral("KS-SIM");
    quoted->fwVer = QStringLiteral("2.14.3");
    quoted->cfgVer = QStringLiteral("001a");
    quoted->caclVer = QStringLiteral("1.7");
    quoted->hwdevtype = QStringLiteral("0a1b");
    auto hidden = std::make_shared<tidewell::DeviceDB>();
    hidden->schoolRef = 4;
    hidden->name = QStringLiteral("Lobby\rDesk");
    hidden->ip = QHostAddress(QStringLiteral("10.0.0.6"));
    hidden->mac = QStringLiteral("2b:0c:00:15");
    hidden->blVer = QStringLiteral("1.4.2");
    // The second device's school ID is then hidden by a filter, yet it must still appear in the
    // export.
    list({quoted, hidden});
    container_.read(tidewell::deviceListFilterProvider)
        ->addFilter(tidewell::DeviceListFilterEntry{tidewell::DeviceListFilterKeys::hideSchoolId, qint64(4)});
    // An earlier export is replaced.
    QFile earlier(QDir(documents_.path()).filePath(QStringLiteral("export.csv")));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    // The old file is far longer than the new content, so a write that did not replace it would
    // leave trailing x characters.
    earlier.write(QByteArray(4096, 'x'));
    earlier.close();

    // The config version 001a is written as 26. The school column holds the school's name. Some
    // empty fields are written as -- and others stay empty, as the second row shows.
    EXPECT_EQ(exported(), kHeader + "\r\n"
                                    "\"North, East\",\"Hall \"\"A\"\"\",10.0.0.5,00:1a:2b:0c:00:14,\"Amp\nRoom 2\","
                                    "KS-SIM,2.14.3,26,1.7,0a1b,--\r\n"
                                    "--,\"Lobby\rDesk\",10.0.0.6,2b:0c:00:15,--,,,--,,--,1.4.2");
}

TEST_F(CsvExportTest, TextIsWrittenAsUtf8) {
    auto device = std::make_shared<tidewell::DeviceDB>();
    device->name = QStringLiteral("Aula Süd – Bühne");
    list({device});
    // The non-ASCII name must appear in the file as its UTF-8 bytes.
    EXPECT_TRUE(exported().contains(QStringLiteral("Aula Süd – Bühne").toUtf8()));
}

TEST_F(CsvExportTest, AFolderThatCannotBeWrittenFailsTheExport) {
    tidewell::DiscoveryServiceOptions options;
    // The missing subfolder is never created, so the export cannot write its file.
    options.documentsFolder = QDir(documents_.path()).filePath(QStringLiteral("missing"));
    const tidewell::DiscoveryService service(container_, options);
    const QString failure = failureText(service.exportData());
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Exception: Cannot write "))) << failure.toStdString();
}

} // namespace
