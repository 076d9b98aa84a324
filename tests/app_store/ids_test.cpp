/*
 * Tests how the store's boxes give and use ids. An id of 0 inserts and gets the next id, starting
 * at 1 in a fresh store; any other id replaces the record under it. Ids are never handed out
 * again, and links to a removed record resolve to nothing. put takes its copy of the object when
 * called, putMany writes the new ids into the caller's objects, and a batch with a value that
 * cannot be stored, or with a removed id, fails whole and writes nothing.
 */
#include "store_fixture.h"

#include "ks_tidewell_app/src/features/database/data/store/store_exception.h"

namespace {

using store_test::StoreFixture;
using tidewell::DeviceDB;
using tidewell::SchoolDB;

using StoreIds = StoreFixture;

std::shared_ptr<SchoolDB> school(const QString &name) {
    auto record = std::make_shared<SchoolDB>();
    record->name = name;
    return record;
}

std::shared_ptr<DeviceDB> device(const QString &mac) {
    auto record = std::make_shared<DeviceDB>();
    record->mac = mac;
    return record;
}

TEST_F(StoreIds, ZeroInsertsAndAnyOtherIdReplaces) {
    const auto first = school(QStringLiteral("North"));
    const auto second = school(QStringLiteral("South"));
    EXPECT_EQ(await(objectBox->schoolBox.put(first)), 1);
    EXPECT_EQ(await(objectBox->schoolBox.put(second)), 2);

    auto edited = school(QStringLiteral("North, renamed"));
    edited->schoolId = 1;
    // A non-zero id replaces: the put gives back 1 and the store still has two schools.
    EXPECT_EQ(await(objectBox->schoolBox.put(edited)), 1);

    const auto all = await(objectBox->schoolBox.getAll());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->name, QStringLiteral("North, renamed"));
    EXPECT_EQ(all[1]->name, QStringLiteral("South"));
}

TEST_F(StoreIds, AnIdIsNeverGivenTwiceAndOldLinksFindNothing) {
    const auto gone = school(QStringLiteral("Closed"));
    await(objectBox->schoolBox.put(gone));
    const auto left = device(QStringLiteral("00:1a:2b:3c:4d:5e"));
    left->school.setTarget(gone);
    await(objectBox->deviceBox.put(left));
    EXPECT_TRUE(await(objectBox->schoolBox.remove(gone->schoolId)));

    const auto fresh = school(QStringLiteral("New"));
    await(objectBox->schoolBox.put(fresh));
    // The removed school's id is not reused: the new one gets a higher id.
    EXPECT_GT(fresh->schoolId, gone->schoolId);

    const auto stranded = await(objectBox->deviceBox.get(left->id));
    // The device's link still names the removed id, which now resolves to nothing and does not
    // reach the new school.
    EXPECT_EQ(stranded->school.target(), nullptr);
    EXPECT_TRUE(fresh->devices.objects().empty());
    const auto freshRead = await(objectBox->schoolBox.get(fresh->schoolId));
    EXPECT_TRUE(freshRead->devices.objects().empty());
}

TEST_F(StoreIds, PutManyWritesTheIdsIntoTheCallersObjects) {
    std::vector<std::shared_ptr<DeviceDB>> devices{device(QStringLiteral("00:00:00:00:00:01")),
                                                   device(QStringLiteral("00:00:00:00:00:02"))};
    devices[0]->status = tidewell::DeviceStatus::online;
    devices[1]->displayName = QStringLiteral("Amplifier");
    const auto returned = await(objectBox->deviceBox.putMany(devices));

    ASSERT_EQ(returned.size(), 2u);
    EXPECT_EQ(returned[0], devices[0]);
    EXPECT_EQ(returned[1], devices[1]);
    EXPECT_EQ(devices[0]->id, 1);
    EXPECT_EQ(devices[1]->id, 2);
    EXPECT_EQ(devices[0]->status, tidewell::DeviceStatus::online);
    EXPECT_EQ(devices[1]->displayName, QStringLiteral("Amplifier"));
}

TEST_F(StoreIds, PutCopiesTheObjectWhenCalled) {
    const auto record = device(QStringLiteral("00:00:00:00:00:01"));
    record->name = QStringLiteral("before");
    // The object is taken when put is called, so the rename to "after" before the await is not
    // stored.
    auto putting = objectBox->deviceBox.put(record);
    record->name = QStringLiteral("after");
    const qint64 id = await(std::move(putting));
    EXPECT_EQ(await(objectBox->deviceBox.get(id))->name, QStringLiteral("before"));
}

TEST_F(StoreIds, RemoveManyCountsWhatItFound) {
    std::vector<std::shared_ptr<DeviceDB>> devices{device(QStringLiteral("a")), device(QStringLiteral("b")),
                                                   device(QStringLiteral("c"))};
    await(objectBox->deviceBox.putMany(devices));
    // Id 99 names no record, so only two removals count.
    EXPECT_EQ(await(objectBox->deviceBox.removeMany({devices[0]->id, devices[2]->id, 99})), 2);
    // Removing an id already gone gives false rather than failing.
    EXPECT_FALSE(await(objectBox->deviceBox.remove(devices[0]->id)));
    const auto all = await(objectBox->deviceBox.getAll());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->mac, QStringLiteral("b"));
}

TEST_F(StoreIds, AValueTheStoreCannotHoldFailsThePutAndWritesNothing) {
    const auto good = device(QStringLiteral("00:00:00:00:00:01"));
    const auto bad = device(QStringLiteral("00:00:00:00:00:02"));
    // An IPv6 address is a value the store cannot hold; the test expects ks::ArgumentError.
    bad->ip = QHostAddress(QStringLiteral("::1"));
    std::vector<std::shared_ptr<DeviceDB>> devices{good, bad};
    EXPECT_THROW(await(objectBox->deviceBox.putMany(devices)), ks::ArgumentError);
    EXPECT_TRUE(await(objectBox->deviceBox.getAll()).empty());
    // On failure no id is written back, and the good device, first in the batch, is not stored
    // either.
    EXPECT_EQ(good->id, 0);
}

TEST_F(StoreIds, APutUnderARemovedIdFailsNamingItAndBringsNothingBack) {
    const auto closed = school(QStringLiteral("Closed"));
    await(objectBox->schoolBox.put(closed));
    const auto left = device(QStringLiteral("00:1a:2b:3c:4d:5e"));
    left->school.setTarget(closed);
    await(objectBox->deviceBox.put(left));
    ASSERT_TRUE(await(objectBox->schoolBox.remove(closed->schoolId)));

    // A late edit of the removed school.
    const auto edited = school(QStringLiteral("Closed, renamed"));
    edited->schoolId = closed->schoolId;
    try {
        // Putting under a removed id fails with a StoreException naming the entity type and the id
        // instead of bringing the record back.
        await(objectBox->schoolBox.put(edited));
        ADD_FAILURE() << "the removed school came back";
    } catch (const tidewell::StoreException &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("SchoolDB"))) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("id %1").arg(closed->schoolId)))
            << error.message().toStdString();
    }
    EXPECT_TRUE(await(objectBox->schoolBox.getAll()).empty());
    EXPECT_EQ(await(objectBox->deviceBox.get(left->id))->school.target(), nullptr);

    // One removed id fails the whole batch.
    const auto kept = device(QStringLiteral("00:00:00:00:00:07"));
    await(objectBox->deviceBox.put(kept));
    ASSERT_TRUE(await(objectBox->deviceBox.remove(left->id)));
    kept->name = QStringLiteral("renamed");
    // The batch mixes an update to an existing device, the removed id and a new device; the
    // failure keeps the first one's old name and adds nothing.
    std::vector<std::shared_ptr<DeviceDB>> batch{kept, left, device(QStringLiteral("00:00:00:00:00:08"))};
    EXPECT_THROW(await(objectBox->deviceBox.putMany(batch)), tidewell::StoreException);
    const auto devices = await(objectBox->deviceBox.getAll());
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0]->name, QString());
}

} // namespace
