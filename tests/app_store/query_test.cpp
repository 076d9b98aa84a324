/*
 * Tests the store's device and configuration file queries: suffix matching on MACs, lookup by
 * numeric IP, parameter handling in asynchronous runs, refusal of misuse, and lookups that run
 * while a large write is in progress. WorkerHold blocks the store's worker with a job that waits
 * on a promise, so that later jobs stay queued until release is called. StoreQueries adds a helper
 * that stores devices with given MACs in one putMany, and a helper that lists the MACs of found
 * devices in their order.
 */
#include "store_fixture.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QStringList>

#include <future>

namespace {

using store_test::StoreFixture;
using tidewell::ConfigFileDB;
using tidewell::DeviceDB;

// Keeps the store's worker busy until released: jobs posted meanwhile wait in its queue.
class WorkerHold {
public:
    explicit WorkerHold(tidewell::Store &store) {
        // The shared future is captured by value, so the job can still wait on it after the
        // constructor returns.
        store.submit<bool>([released = release_.get_future().share()](tidewell::StoreConnection &) {
            released.wait();
            return true;
        });
    }
    WorkerHold(const WorkerHold &) = delete;
    WorkerHold &operator=(const WorkerHold &) = delete;
    // Before the store goes, which waits for its worker.
    ~WorkerHold() { release(); }

    void release() {
        // The flag stops a second set_value, which std::promise would refuse with an exception,
        // when release is called before the destructor.
        if (!released_) {
            released_ = true;
            release_.set_value();
        }
    }

private:
    std::promise<void> release_;
    bool released_ = false;
};

class StoreQueries : public StoreFixture {
protected:
    // Each device gets IP 10.0.0.N, where N is its position starting at 1, because the size is
    // read before the record is pushed.
    void store(const QStringList &macs) {
        std::vector<std::shared_ptr<DeviceDB>> devices;
        for (const QString &mac : macs) {
            auto record = std::make_shared<DeviceDB>();
            record->mac = mac;
            record->ip = QHostAddress(QStringLiteral("10.0.0.%1").arg(devices.size() + 1));
            devices.push_back(record);
        }
        await(objectBox->deviceBox.putMany(devices));
    }

    static QStringList macs(const std::vector<std::shared_ptr<DeviceDB>> &devices) {
        QStringList result;
        for (const auto &device : devices) {
            result.append(device->mac);
        }
        return result;
    }
};

// The cases show the match is literal and case sensitive: "%" and "_" match only themselves, "*"
// matches nothing, a non-ASCII character matches itself, and a suffix longer than any stored MAC
// finds nothing.
TEST_F(StoreQueries, MacEndsWithTheExactCaseSensitiveSuffix) {
    store({QStringLiteral("00:1a:2b:3c:4d:5e"), QStringLiteral("ff:ee:2b:3c:4d:5e"), QStringLiteral("2b:3c:4d:5e"),
           QStringLiteral("00:1a:2b:3c:4d:5f"), QStringLiteral("00:1A:2B:3C:4D:5E"), QStringLiteral("ab%cd"),
           QStringLiteral("ab_cd"), QStringLiteral("abxcd"), QStringLiteral("x\u00e9")});
    struct Case {
        QString suffix;
        QStringList found;
    };
    const Case cases[] = {
        {QStringLiteral("2b:3c:4d:5e"),
         {QStringLiteral("00:1a:2b:3c:4d:5e"), QStringLiteral("ff:ee:2b:3c:4d:5e"), QStringLiteral("2b:3c:4d:5e")}},
        {QStringLiteral("2B:3C:4D:5E"), {QStringLiteral("00:1A:2B:3C:4D:5E")}},
        {QStringLiteral("1a:2b:3c:4d:5e"), {QStringLiteral("00:1a:2b:3c:4d:5e")}},
        {QStringLiteral("0:1a:2b:3c:4d:5e"), {QStringLiteral("00:1a:2b:3c:4d:5e")}},
        {QStringLiteral("%cd"), {QStringLiteral("ab%cd")}},
        {QStringLiteral("_cd"), {QStringLiteral("ab_cd")}},
        {QStringLiteral("*"), {}},
        {QStringLiteral("\u00e9"), {QStringLiteral("x\u00e9")}},
        {QStringLiteral("E9"), {}},
        {QStringLiteral("zz:00:1a:2b:3c:4d:5e"), {}},
    };
    // One query object is reused for every case, so each setParameter call replaces the previous
    // suffix instead of adding to it.
    auto query = objectBox->dbQueryDeviceMac();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.suffix.toStdString());
        query.setParameter(tidewell::DeviceDB_::mac, c.suffix);
        // The synchronous and asynchronous runs must agree, including the order of results, which
        // follows the order the devices were stored in.
        EXPECT_EQ(macs(query.find()), c.found);
        EXPECT_EQ(macs(await(query.findAsync())), c.found);
    }
    // An empty suffix matches every MAC, so all nine stored devices come back.
    query.setParameter(tidewell::DeviceDB_::mac, QString());
    EXPECT_EQ(query.find().size(), 9u);
    query.close();
}

TEST_F(StoreQueries, AnAsynchronousRunKeepsTheParameterItStartedWith) {
    store({QStringLiteral("00:1a:2b:3c:4d:5e"), QStringLiteral("00:1a:2b:3c:4d:5f")});
    auto query = objectBox->dbQueryDeviceMac();
    // Neither run may start before the parameter has changed.
    WorkerHold hold(*objectBox->store);
    query.setParameter(tidewell::DeviceDB_::mac, QStringLiteral("4d:5e"));
    // With the worker held, this run is only queued, yet it must keep "4d:5e" after the parameter
    // changes on the next line.
    auto first = query.findAsync();
    query.setParameter(tidewell::DeviceDB_::mac, QStringLiteral("4d:5f"));
    auto second = query.findAsync();
    // Closing before release shows that queued runs do not depend on the query staying open.
    query.close();
    hold.release();
    // Awaiting the second run before the first shows that each result belongs to its own run,
    // whatever order they are awaited in.
    EXPECT_EQ(macs(await(std::move(second))), QStringList{QStringLiteral("00:1a:2b:3c:4d:5f")});
    EXPECT_EQ(macs(await(std::move(first))), QStringList{QStringLiteral("00:1a:2b:3c:4d:5e")});
}

TEST_F(StoreQueries, DeviceIsFoundByItsAddressNumber) {
    store({QStringLiteral("a"), QStringLiteral("b")});
    auto located = std::make_shared<DeviceDB>();
    located->mac = QStringLiteral("c");
    located->ip = QHostAddress(QStringLiteral("192.168.1.20"));
    await(objectBox->deviceBox.put(located));

    auto query = objectBox->dbQueryDeviceIp();
    // Unlike the MAC query given an empty suffix, this query finds nothing before any parameter is
    // set.
    EXPECT_TRUE(query.find().empty());
    query.setParameter(tidewell::DeviceDB_::dbIp, qint64(3232235796));
    EXPECT_EQ(macs(query.find()), QStringList{QStringLiteral("c")});
    EXPECT_EQ(macs(await(query.findAsync())), QStringList{QStringLiteral("c")});
}

TEST_F(StoreQueries, ConfigurationFileIsFoundByTheEndOfItsMac) {
    // fromFile needs a file, so sixteen bytes are enough to build a record that the configuration
    // file box will store.
    auto record = ConfigFileDB::fromFile(ks::ConfigFile(QByteArray(16, '\1')));
    record->mac = QStringLiteral("00:1a:2b:3c:4d:5e");
    await(objectBox->configFileBox.put(record));
    auto query = objectBox->dbQueryCfgMac();
    query.setParameter(tidewell::ConfigFileDB_::mac, QStringLiteral("2b:3c:4d:5e"));
    const auto found = await(query.findAsync());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->id, record->id);
}

TEST_F(StoreQueries, MisuseIsRefused) {
    auto query = objectBox->dbQueryDeviceMac();
    // The query's parameter is the MAC, so setting another property is refused, and so is giving
    // the MAC a number.
    EXPECT_THROW(query.setParameter(tidewell::DeviceDB_::dbIp, qint64(1)), ks::ArgumentError);
    EXPECT_THROW(query.setParameter(tidewell::DeviceDB_::mac, qint64(1)), ks::ArgumentError);
    query.close();
    // Once the query is closed, both kinds of run fail with StateError; the asynchronous one is
    // checked by awaiting its result.
    EXPECT_THROW(query.find(), ks::StateError);
    EXPECT_THROW(await(query.findAsync()), ks::StateError);

    using Kind = tidewell::QueryCondition::Kind;
    // A text without an "ends with" index, and an "equals" on a text.
    EXPECT_THROW(objectBox->deviceBox.query({Kind::endsWith, 3}), ks::ArgumentError);
    EXPECT_THROW(objectBox->deviceBox.query({Kind::equals, tidewell::DeviceDB_::mac}), ks::ArgumentError);
    // An equals condition on property number 99 is refused too.
    EXPECT_THROW(objectBox->deviceBox.query({Kind::equals, 99}), ks::ArgumentError);
}

TEST_F(StoreQueries, LookupsDuringAWriteNeverFailAsBusy) {
    std::vector<std::shared_ptr<DeviceDB>> devices;
    for (int i = 0; i < 5000; ++i) {
        auto record = std::make_shared<DeviceDB>();
        // MACs run from "00:00:00:00:00000" to "00:00:00:00:04999", so the suffix "0:00042" below
        // matches only the device numbered 42.
        record->mac = QStringLiteral("00:00:00:00:%1").arg(i, 5, 10, QChar(u'0'));
        devices.push_back(record);
    }
    auto writing = objectBox->deviceBox.putMany(devices);
    auto query = objectBox->dbQueryDeviceMac();
    query.setParameter(tidewell::DeviceDB_::mac, QStringLiteral("0:00042"));
    int lookups = 0;
    bool written = false;
    // written is set even when the write fails, so the loop below always ends.
    auto watchWrite = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(writing);
        } catch (...) {
            ADD_FAILURE() << "the write failed";
        }
        written = true;
    };
    // If the write had already finished when watching starts, written would be true before the
    // loop and the lookup count check would fail.
    auto watching = watchWrite();
    while (!written) {
        // Each lookup runs on this thread while the write is in progress and must return zero or
        // one device without throwing.
        const auto found = query.find();
        EXPECT_TRUE(found.empty() || found.size() == 1u);
        ++lookups;
        // Processing events lets watchWrite resume once the write completes, which is what ends
        // the loop.
        QCoreApplication::processEvents();
    }
    EXPECT_GT(lookups, 0);
    EXPECT_EQ(query.find().size(), 1u);
}

} // namespace
