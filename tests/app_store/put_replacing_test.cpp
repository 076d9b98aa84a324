/*
 * Exercises putReplacing on the device box through a local helper that narrows stored devices by
 * the last 11 characters of the MAC and then keeps only an exact MAC match. The first test stores
 * two devices that share that suffix and checks that a third put reuses the id of the exact match
 * and leaves the other record alone. The second test starts four puts before awaiting any of them
 * and checks that they collapse into one stored record.
 */
#include "store_fixture.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

namespace {

using store_test::StoreFixture;
using tidewell::DeviceDB;

using StorePutReplacing = StoreFixture;

// Builds an unsaved device record with only the MAC and name set, so its id starts out unassigned
// until a put fills it in.
std::shared_ptr<DeviceDB> device(const QString &mac, const QString &name) {
    auto record = std::make_shared<DeviceDB>();
    record->mac = mac;
    record->name = name;
    return record;
}

// Replaces the stored device of the same whole MAC among those that end like it.
QCoro::Task<qint64> putByMac(const tidewell::ObjectBox &box, std::shared_ptr<DeviceDB> record) {
    // The query matches stored MACs that end with its parameter, so a suffix alone can select
    // several devices, as the first test arranges.
    tidewell::Query<DeviceDB> query = box.dbQueryDeviceMac();
    // For "00:1a:2b:3c:4d:5e", right(11) gives "2b:3c:4d:5e", which "00:99:2b:3c:4d:5e" also ends
    // with; the sameMac check below then separates them.
    query.setParameter(tidewell::DeviceDB_::mac, record->mac.right(11));
    std::function<bool(const DeviceDB &)> sameMac = [mac = record->mac](const DeviceDB &stored) {
        return stored.mac == mac;
    };
    auto putting = box.deviceBox.putReplacing(record, query, std::move(sameMac));
    // Closing the query before awaiting is fine here: the asynchronous query test shows a started
    // run keeps working after close.
    query.close();
    co_return co_await std::move(putting);
}

// Joins each MAC and name with one space, so a comparison catches both a wrong record and a stale
// name.
std::vector<QString> names(const std::vector<std::shared_ptr<DeviceDB>> &records) {
    std::vector<QString> found;
    for (const auto &record : records) {
        found.push_back(record->mac + u' ' + record->name);
    }
    return found;
}

// Here the suffix query finds both stored devices, and the check accepts only the one whose whole
// MAC is equal.
TEST_F(StorePutReplacing, TakesTheIdOfTheFirstObjectTheQueryFindsAndTheCheckAccepts) {
    const auto first = device(QStringLiteral("00:1a:2b:3c:4d:5e"), QStringLiteral("first"));
    const auto sameSuffix = device(QStringLiteral("00:99:2b:3c:4d:5e"), QStringLiteral("same suffix"));
    await(putByMac(*objectBox, first));
    await(putByMac(*objectBox, sameSuffix));
    const auto second = device(QStringLiteral("00:1a:2b:3c:4d:5e"), QStringLiteral("second"));

    EXPECT_EQ(await(putByMac(*objectBox, second)), first->id);

    // putReplacing also writes the reused id back into the record that was passed in, not only
    // into its result.
    EXPECT_EQ(second->id, first->id);
    EXPECT_NE(sameSuffix->id, first->id);
    EXPECT_EQ(names(await(objectBox->deviceBox.getAll())),
              (std::vector<QString>{QStringLiteral("00:1a:2b:3c:4d:5e second"),
                                    QStringLiteral("00:99:2b:3c:4d:5e same suffix")}));
}

// All four puts are created before the first is awaited, so none of them can see the others'
// records when it starts.
TEST_F(StorePutReplacing, PutsStartedTogetherLeaveOneObject) {
    std::vector<QCoro::Task<qint64>> puts;
    for (int i = 0; i < 4; ++i) {
        puts.push_back(putByMac(*objectBox, device(QStringLiteral("00:1a:2b:3c:4d:5e"), QString::number(i))));
    }
    std::vector<qint64> ids;
    for (auto &put : puts) {
        ids.push_back(await(std::move(put)));
    }

    // Each put must end with the id of the first one, and the surviving name "3" requires that the
    // puts are applied in the order they were started.
    EXPECT_EQ(ids, std::vector<qint64>(4, ids.front()));
    EXPECT_EQ(names(await(objectBox->deviceBox.getAll())),
              (std::vector<QString>{QStringLiteral("00:1a:2b:3c:4d:5e 3")}));
}

} // namespace
