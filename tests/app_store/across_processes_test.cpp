/*
 * Checks that a store written by one process is read back by the next. The same test runs twice:
 * the parent starts this binary as a child with a folder in an environment variable, the child
 * writes a school, two devices and a config file there and returns, and the parent opens the
 * folder and checks the records, the device-to-school link and a device query.
 */
#include "child_run.h"
#include "store_fixture.h"

namespace {

using tidewell::ConfigFileDB;
using tidewell::DeviceDB;
using tidewell::SchoolDB;

// Set in the child run of this test: the documents folder it writes the store in.
const char *const kWriterFolderVariable = "TIDEWELL_STORE_WRITER_FOLDER";

std::shared_ptr<tidewell::ObjectBox> openIn(const QString &documents) {
    tidewell::ObjectBoxOptions options;
    options.documentsFolder = documents;
    return testing_support::runUntilDone(tidewell::ObjectBox::create(std::move(options)));
}

void writeStore(const QString &documents) {
    const auto holder = openIn(documents);
    auto school = std::make_shared<SchoolDB>();
    school->name = QStringLiteral("North");
    // The test expects this start value to read back as the address 192.168.1.1.
    school->startIP = 3232235777;
    school->endIP = 3232236030;
    testing_support::runUntilDone(holder->schoolBox.put(school));

    auto device = std::make_shared<DeviceDB>();
    device->mac = QStringLiteral("00:1a:2b:3c:4d:5e");
    device->ip = QHostAddress(QStringLiteral("192.168.1.20"));
    device->cfgVer = QStringLiteral("8012");
    device->schoolRef = school->schoolId;
    device->school.setTarget(school);
    auto bootloader = std::make_shared<DeviceDB>();
    // Written with no school and no cfgVer, so it reads back with schoolRef -1 and cfgVer empty.
    bootloader->mac = QStringLiteral("2b:3c:4d:5f");
    std::vector<std::shared_ptr<DeviceDB>> devices{device, bootloader};
    testing_support::runUntilDone(holder->deviceBox.putMany(devices));

    QByteArray bytes(64, '\xc8');
    auto config = ConfigFileDB::fromFile(ks::ConfigFile(bytes));
    config->mac = device->mac;
    testing_support::runUntilDone(holder->configFileBox.put(config));
}

// The exit status of this test binary run as the writer.
int runWriter(const QString &documents) {
    return store_test::runTestInChild("StoreAcrossProcesses.WhatOneRunWroteTheNextReads",
                                      {QByteArray(kWriterFolderVariable) + '=' + documents.toLocal8Bit()});
}

TEST(StoreAcrossProcesses, WhatOneRunWroteTheNextReads) {
    const QString childFolder = qEnvironmentVariable(kWriterFolderVariable);
    // Set only in the child run: write and return, leaving the checks to the parent.
    if (!childFolder.isEmpty()) {
        writeStore(childFolder);
        return;
    }
    QTemporaryDir documents;
    ASSERT_TRUE(documents.isValid());
    // A zero exit status means the child's test passed, as gtest exits non-zero on a failure.
    ASSERT_EQ(runWriter(documents.path()), 0);

    const auto holder = openIn(documents.path());
    const auto schools = testing_support::runUntilDone(holder->schoolBox.getAll());
    ASSERT_EQ(schools.size(), 1u);
    EXPECT_EQ(schools[0]->name, QStringLiteral("North"));
    EXPECT_EQ(schools[0]->startAddress(), QHostAddress(QStringLiteral("192.168.1.1")));

    const auto devices = testing_support::runUntilDone(holder->deviceBox.getAll());
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]->mac, QStringLiteral("00:1a:2b:3c:4d:5e"));
    EXPECT_EQ(devices[0]->cfgVer, QStringLiteral("8012"));
    EXPECT_EQ(devices[0]->dbIp(), 3232235796);
    EXPECT_EQ(devices[0]->schoolRef, schools[0]->schoolId);
    // The link set through school.setTarget resolves to the stored school in the new process.
    EXPECT_EQ(devices[0]->school.target()->name, QStringLiteral("North"));
    EXPECT_EQ(devices[1]->cfgVer, std::nullopt);
    EXPECT_EQ(devices[1]->schoolRef, -1);

    auto query = holder->dbQueryDeviceMac();
    query.setParameter(tidewell::DeviceDB_::mac, QStringLiteral("2b:3c:4d:5e"));
    EXPECT_EQ(query.find().size(), 1u);

    const auto configs = testing_support::runUntilDone(holder->configFileBox.getAll());
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs[0]->dbFile(), QByteArray(64, '\xc8'));
}

} // namespace
