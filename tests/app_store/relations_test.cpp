/*
 * Checks the link between devices and schools through the store: a device's school relation, set
 * by object or by id, loads its target on get, and a school reads back its linked devices. Schools
 * are put first, so they have ids before devices refer to them. The second test shows that
 * changing a relation's target id drops the target object it had loaded.
 */
#include "store_fixture.h"

#include <QStringList>

namespace {

using store_test::StoreFixture;
using tidewell::DeviceDB;
using tidewell::SchoolDB;

using StoreRelations = StoreFixture;

TEST_F(StoreRelations, DeviceLoadsItsSchoolAndTheSchoolItsDevices) {
    auto north = std::make_shared<SchoolDB>();
    north->name = QStringLiteral("North");
    auto south = std::make_shared<SchoolDB>();
    south->name = QStringLiteral("South");
    std::vector<std::shared_ptr<SchoolDB>> schools{north, south};
    // Putting the schools first gives them the ids that the devices' relations store when the
    // devices are put.
    await(objectBox->schoolBox.putMany(schools));

    std::vector<std::shared_ptr<DeviceDB>> devices;
    for (const auto &[mac, school] : {std::pair{QStringLiteral("n1"), north}, std::pair{QStringLiteral("s1"), south},
                                      std::pair{QStringLiteral("n2"), north}}) {
        auto device = std::make_shared<DeviceDB>();
        device->mac = mac;
        device->school.setTarget(school);
        devices.push_back(device);
    }
    // The orphan has no school set, so reading it back must give no target instead of failing.
    auto orphan = std::make_shared<DeviceDB>();
    orphan->mac = QStringLiteral("none");
    devices.push_back(orphan);
    await(objectBox->deviceBox.putMany(devices));

    const auto n2 = await(objectBox->deviceBox.get(devices[2]->id));
    EXPECT_EQ(n2->school.targetId(), north->schoolId);
    ASSERT_TRUE(n2->school.target());
    EXPECT_EQ(n2->school.target()->name, QStringLiteral("North"));
    EXPECT_EQ(await(objectBox->deviceBox.get(orphan->id))->school.target(), nullptr);

    const auto northRead = await(objectBox->schoolBox.get(north->schoolId));
    QStringList linked;
    // The school's device list holds only the devices linked to it, in the order they were stored,
    // so s1 and the orphan are left out.
    for (const auto &device : northRead->devices.objects()) {
        linked.append(device->mac);
    }
    EXPECT_EQ(linked, (QStringList{QStringLiteral("n1"), QStringLiteral("n2")}));
}

TEST_F(StoreRelations, ChangingTheTargetIdForgetsTheLoadedTarget) {
    auto north = std::make_shared<SchoolDB>();
    north->name = QStringLiteral("North");
    await(objectBox->schoolBox.put(north));
    auto device = std::make_shared<DeviceDB>();
    // Setting only the id, without a target object, is enough for get to load the school later.
    device->school.setTargetId(north->schoolId);
    await(objectBox->deviceBox.put(device));

    const auto read = await(objectBox->deviceBox.get(device->id));
    ASSERT_TRUE(read->school.target());
    // Changing the id drops the loaded object, so target cannot stay pointing at a school the id
    // no longer names.
    read->school.setTargetId(0);
    EXPECT_EQ(read->school.target(), nullptr);
}

} // namespace
