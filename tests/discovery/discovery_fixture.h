#pragma once

#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/database/domain/device_db.h"
#include "ks_tidewell_app/src/features/database/domain/school_db.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/discovery/data/ks_device_repository.h"
#include "ks_tidewell_app/src/features/discovery/data/scanner_timings_provider.h"
#include "ks_tidewell_app/src/utils/ipv4_extensions.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "tools/device_sim/src/simulated_network.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include "log_capture.h"
#include "run_until_done.h"
#include "wait_until.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

// Simulated devices on hosts 20 to 23 of the loopback block, a store in a temporary documents
// folder, and a state container whose scanners wait as long as the program's: the simulated
// devices answer from this thread's loop, which a loaded machine can hold up past a shrunk wait,
// and an answering device must not be taken for a silent one. Tests that sweep silent addresses
// shorten only the waits that nothing answers.
class DiscoveryTest : public testing::Test {
protected:
    static constexpr std::chrono::milliseconds kShortWait{300};

    void SetUp() override {
        ASSERT_TRUE(documents_.isValid());
        openStore();
        network_.start();
        startCore();
    }

    void TearDown() override {
        // A cancelled sweep still has its last steps queued on the event loop.
        QCoreApplication::sendPostedEvents();
        watching_.clear();
        container_.reset();
        network_.stop();
        tidewell::setObjectbox(nullptr);
    }

    // As the device table and the progress ring do: the list and the repository stay the same
    // instances while watched.
    void startCore(const ks::ScannerTimings &timings = {}) {
        container_ = std::make_unique<tidewell::ProviderContainer>();
        container_->read(tidewell::scannerTimingsProvider)->setState(timings);
        watching_.push_back(container_->listen(tidewell::deviceListProvider, [] {}));
        watching_.push_back(container_->listen(tidewell::deviceRepositoryProvider, [] {}));
    }

    // The repository takes its timings when it is made: the core starts again with these.
    void restartCore(const ks::ScannerTimings &timings) {
        watching_.clear();
        container_.reset();
        startCore(timings);
    }

    void openStore() {
        tidewell::ObjectBoxOptions options;
        options.documentsFolder = documents_.path();
        store_ = testing_support::runUntilDone(tidewell::ObjectBox::create(std::move(options)));
        tidewell::setObjectbox(store_);
    }

    template <typename T>
    static T await(QCoro::Task<T> task) {
        return testing_support::runUntilDone(std::move(task));
    }

    static QHostAddress host(int n) { return sim::SimulatedNetwork::hostAddress(n); }
    static QString cnapMac(int n) { return QStringLiteral("00:1a:2b:0c:00:%1").arg(n, 2, 16, QChar(u'0')); }

    // A stored school over hosts first to last of the block.
    std::shared_ptr<tidewell::SchoolDB> addSchool(const QString &name, int first, int last, bool selected = true) {
        auto school = std::make_shared<tidewell::SchoolDB>();
        school->name = name;
        school->startIP = tidewell::InternetAddressExtension::toInt(host(first));
        school->endIP = tidewell::InternetAddressExtension::toInt(host(last));
        school->isSelected = selected;
        await(store_->schoolBox.put(school));
        return school;
    }

    // A stored device of the school, as an earlier scan left it.
    tidewell::DeviceDBPtr storeDevice(const QString &mac, const tidewell::SchoolDB &school, int hostNumber,
                                      const QString &name = QStringLiteral("Stored name")) {
        auto device = std::make_shared<tidewell::DeviceDB>();
        device->mac = mac;
        device->name = name;
        device->type = QStringLiteral("KS-SIM");
        device->fwVer = QStringLiteral("1.0.0");
        device->cfgVer = QStringLiteral("0001");
        device->caclVer = QStringLiteral("0.1");
        device->schoolRef = school.schoolId;
        device->school.setTargetId(school.schoolId);
        device->ip = host(hostNumber);
        await(store_->deviceBox.put(device));
        return device;
    }

    // Every later put of a device fails with "devices refused", as a full or broken store would.
    void refuseDeviceWrites() {
        const QByteArray path = QDir(QDir(documents_.path()).filePath(tidewell::ObjectBox::kDirectoryName))
                                    .filePath(tidewell::Store::kFileName)
                                    .toUtf8();
        sqlite3 *writer = nullptr;
        ASSERT_EQ(sqlite3_open(path.constData(), &writer), SQLITE_OK);
        for (const char *write : {"INSERT", "UPDATE"}) {
            const QByteArray trigger = QByteArray("CREATE TRIGGER refuse_device_") + write + " BEFORE " + write +
                                       " ON DeviceDB BEGIN SELECT RAISE(ABORT, 'devices refused'); END;";
            EXPECT_EQ(sqlite3_exec(writer, trigger.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        sqlite3_close(writer);
    }

    tidewell::DeviceRepository &repository() { return *container_->read(tidewell::deviceRepositoryProvider); }
    const tidewell::DeviceListEntries &listed() { return container_->read(tidewell::deviceListProvider)->state(); }
    std::vector<tidewell::DeviceDBPtr> stored() { return await(store_->deviceBox.getAll()); }

    template <typename Devices>
    static tidewell::DeviceDBPtr withMac(const Devices &devices, const QString &mac) {
        const auto found = std::find_if(devices.begin(), devices.end(),
                                        [&](const tidewell::DeviceDBPtr &device) { return device->mac == mac; });
        return found == devices.end() ? nullptr : *found;
    }

    template <typename Devices>
    static QStringList macsOf(const Devices &devices) {
        QStringList macs;
        for (const auto &device : devices) {
            macs.append(device->mac);
        }
        macs.sort();
        return macs;
    }

    QTemporaryDir documents_;
    std::shared_ptr<tidewell::ObjectBox> store_;
    sim::SimulatedNetwork network_{4, 20};
    testing_support::LogCapture dataLog_{QStringLiteral("data")};
    std::unique_ptr<tidewell::ProviderContainer> container_;
    std::vector<ks::Subscription> watching_;
};
