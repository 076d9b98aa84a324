// Times the local store with 10,000 devices: one putMany, one getAll, and 10,000 lookups by the
// end of the MAC text, as a scan makes them. Then, on that store with 1,000 schools and 1,000
// configuration backups, closed as a run leaves it, the start-up check against the earlier quick
// check, and the whole opening of the store.
#include "bench_exit.h"

#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/database/data/store/sqlite_connection.h"
#include "ks_tidewell_app/src/features/database/data/store/store_file_check.h"
#include "ks_tidewell_app/src/utils/ipv4_extensions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

// run opens a store in a temporary documents folder through openHolder and lets timeStore fill it
// and time it. It then drops the holder, so the file is closed before timeStartUpCheck works on
// it. timeStore stores the schools first, because the devices take their schoolIds from the stored
// schools. timeStartUpCheck times the older quickCheck, StoreFileCheck::verify without and with
// record readers, and a fresh opening, round by round, and prints the medians. A missed target
// prints MISSED but fails nothing; a wrong count throws.
constexpr int kDevices = 10000;
constexpr int kSchools = 1000;
constexpr int kBackups = 1000;
// A backup of this size stands for a device's configuration.
constexpr int kBackupBytes = 4096;
constexpr int kCheckRounds = 7;
constexpr double kPutTargetMs = 200;
constexpr double kReadTargetMs = 100;
constexpr double kLookupTargetMs = 500;
constexpr double kAddedCheckTargetMs = 300;

// Zero-pads index to eight hex digits after "00:1a:" and inserts a colon every three characters
// from position 8; index 255 gives "00:1a:00:00:00:ff".
QString macOf(int index) {
    QString mac = QStringLiteral("00:1a:%1").arg(index, 8, 16, QChar(u'0'));
    for (int position = 8; position < mac.size(); position += 3) {
        mac.insert(position, u':');
    }
    return mac;
}

std::vector<std::shared_ptr<tidewell::SchoolDB>> schools() {
    std::vector<std::shared_ptr<tidewell::SchoolDB>> result;
    for (int i = 0; i < kSchools; ++i) {
        auto school = std::make_shared<tidewell::SchoolDB>();
        school->name = QStringLiteral("School %1").arg(i);
        // One /24 per school, from 0x0A000000 + i·256 up to 254 above it, so school 1 spans
        // 0x0A000100 to 0x0A0001FE.
        school->startIP = 0x0A000000 + qint64(i) * 256;
        school->endIP = school->startIP + 254;
        result.push_back(school);
    }
    return result;
}

std::vector<std::shared_ptr<tidewell::DeviceDB>> devices(const std::vector<std::shared_ptr<tidewell::SchoolDB>> &in) {
    std::vector<std::shared_ptr<tidewell::DeviceDB>> result;
    for (int i = 0; i < kDevices; ++i) {
        auto device = std::make_shared<tidewell::DeviceDB>();
        device->mac = macOf(i);
        device->name = QStringLiteral("Device %1").arg(i);
        device->type = QStringLiteral("KS-200");
        device->fwVer = QStringLiteral("2.1.0");
        device->cfgVer = QStringLiteral("8012");
        device->caclVer = QStringLiteral("7");
        // Device i belongs to school i mod 1000, so each school holds ten devices.
        device->schoolRef = in[std::size_t(i % kSchools)]->schoolId;
        device->school.setTargetId(device->schoolRef);
        // Addresses count up from 0x0A000000 by device index across the schools' ranges; device
        // 300 gets 0x0A00012C.
        device->ip = tidewell::IntExtension::toIPv4(0x0A000000 + i);
        result.push_back(device);
    }
    return result;
}

std::vector<std::shared_ptr<tidewell::ConfigFileDB>> backups() {
    QByteArray bytes(kBackupBytes, '\x5a');
    std::vector<std::shared_ptr<tidewell::ConfigFileDB>> result;
    for (int i = 0; i < kBackups; ++i) {
        // Changing the first byte keeps neighbouring backups apart. Backup i takes device i's MAC,
        // so the backups belong to the first 1,000 devices.
        bytes[0] = char(i);
        auto backup = tidewell::ConfigFileDB::fromFile(ks::ConfigFile(bytes));
        backup->mac = macOf(i);
        result.push_back(backup);
    }
    return result;
}

double milliseconds(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

void print(const char *what, double ms, double targetMs) {
    std::printf("%-40s %8.1f ms (target < %.0f ms)%s\n", what, ms, targetMs, ms < targetMs ? "" : "  MISSED");
}

void print(const char *what, double ms) { std::printf("%-40s %8.1f ms\n", what, ms); }

double milliseconds(const std::function<void()> &work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return milliseconds(timer);
}

// Takes the upper middle of an even count; with kCheckRounds = 7 kept times, it is the fourth
// sorted value. It needs at least one time.
double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// What start-up checked before: a private copy, SQLite's quick check and the store's own records.
void quickCheck(const QString &path, const tidewell::StoreSchema &schema) {
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("checked.sqlite3"));
    // The checks run on a copy, so the store file that the other checks and the opening read is
    // left untouched.
    if (!QFile::copy(path, copy)) {
        throw std::runtime_error("cannot copy the store");
    }
    // answer holds column 0 of the last row returned; any value other than "ok" throws.
    tidewell::SqliteConnection connection(copy, std::chrono::milliseconds(0));
    QByteArray answer;
    connection.statement(QByteArrayLiteral("PRAGMA quick_check"))
        .forEachRow({}, [&answer](const tidewell::RowReader &row) { answer = row.bytes(0); });
    if (answer != "ok") {
        throw std::runtime_error("the quick check failed");
    }
    schema.check(connection);
}

QCoro::Task<std::shared_ptr<tidewell::ObjectBox>> openHolder(QString documents) {
    tidewell::ObjectBoxOptions options;
    options.documentsFolder = documents;
    auto opening = tidewell::ObjectBox::create(std::move(options));
    co_return co_await std::move(opening);
}

QCoro::Task<> timeStore(std::shared_ptr<tidewell::ObjectBox> objectBox) {
    auto storingSchools = objectBox->schoolBox.putMany(schools());
    const auto storedSchools = co_await std::move(storingSchools);
    auto records = devices(storedSchools);
    QElapsedTimer timer;
    timer.start();
    // The clock starts after the records are built, so only the putMany is timed.
    auto putting = objectBox->deviceBox.putMany(records);
    co_await std::move(putting);
    print("putMany of 10,000 devices", milliseconds(timer), kPutTargetMs);

    timer.restart();
    auto reading = objectBox->deviceBox.getAll();
    const auto all = co_await std::move(reading);
    print("getAll of 10,000 devices", milliseconds(timer), kReadTargetMs);
    // getAll must return all kDevices devices; a shortfall throws before the lookups.
    if (all.size() != std::size_t(kDevices)) {
        throw std::runtime_error("getAll missed devices");
    }

    auto query = objectBox->dbQueryDeviceMac();
    int found = 0;
    timer.restart();
    for (int i = 0; i < kDevices; ++i) {
        // The last 11 characters hold all eight hex digits of the index, for example "00:00:00:ff"
        // for index 255, so each suffix is unique. The found total must come to kDevices.
        query.setParameter(tidewell::DeviceDB_::mac, records[std::size_t(i)]->mac.right(11));
        found += int(query.find().size());
    }
    const double lookupMs = milliseconds(timer);
    query.close();
    print("10,000 lookups by the MAC's last 11", lookupMs, kLookupTargetMs);
    std::printf("%-40s %8.1f us\n", "  per lookup", lookupMs * 1000 / kDevices);
    if (found != kDevices) {
        throw std::runtime_error("a lookup missed its device");
    }
    auto backingUp = objectBox->configFileBox.putMany(backups());
    co_await std::move(backingUp);
}

QCoro::Task<> timeStartUpCheck(QString documents) {
    // The store file, named by Store::kFileName, sits in ObjectBox::kDirectoryName under the
    // documents folder.
    const QString path =
        QDir(QDir(documents).filePath(tidewell::ObjectBox::kDirectoryName)).filePath(tidewell::Store::kFileName);
    const tidewell::StoreSchema schema(tidewell::getObjectBoxModel().definition);
    const tidewell::RecordReaders all = tidewell::objectBoxRecordReaders();
    std::printf("Start-up check, 10,000 devices, 1,000 schools, 1,000 backups of %d bytes (median of %d):\n",
                kBackupBytes, kCheckRounds);
    // Round by round, so the disk's and the caches' moods fall on every kind alike; round 0 warms up.
    std::vector<double> quick, integrity, whole, opens;
    for (int round = 0; round <= kCheckRounds; ++round) {
        const double quickMs = milliseconds([&] { quickCheck(path, schema); });
        // An empty reader set checks the file's integrity without reading records; the full set
        // from objectBoxRecordReaders also reads the records.
        const double integrityMs = milliseconds([&] { tidewell::StoreFileCheck::verify(path, schema, {}); });
        const double wholeMs = milliseconds([&] { tidewell::StoreFileCheck::verify(path, schema, all); });
        QElapsedTimer timer;
        timer.start();
        auto opening = openHolder(documents);
        std::shared_ptr<tidewell::ObjectBox> reopened = co_await std::move(opening);
        const double openMs = milliseconds(timer);
        // Released before the next round, so each opening finds the store closed.
        reopened.reset();
        // Round 0's times are dropped, leaving kCheckRounds times for each median.
        if (round > 0) {
            quick.push_back(quickMs);
            integrity.push_back(integrityMs);
            whole.push_back(wholeMs);
            opens.push_back(openMs);
        }
    }
    print("  before: quick check", median(quick));
    print("  integrity check, no records read", median(integrity));
    print("  now: integrity check and every record", median(whole));
    // The difference of the two medians, not the median of the per-round differences.
    print("  added to start-up", median(whole) - median(quick), kAddedCheckTargetMs);
    print("  whole opening of the store now", median(opens));
}

QCoro::Task<> run() {
    QTemporaryDir documents;
    if (!documents.isValid()) {
        throw std::runtime_error("no temporary folder");
    }
    auto opening = openHolder(documents.path());
    std::shared_ptr<tidewell::ObjectBox> objectBox = co_await std::move(opening);
    {
        auto timing = timeStore(objectBox);
        co_await std::move(timing);
    }
    // Closed, as a run leaves the store for the next start-up.
    objectBox.reset();
    auto checking = timeStartUpCheck(documents.path());
    co_await std::move(checking);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTimer::singleShot(0, [] { exitWhenDone(run(), "store_bench"); });
    return app.exec();
}
