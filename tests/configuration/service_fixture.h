/*
 * Gives each configuration test a running set of simulated devices, a store in a temporary folder
 * holding one school that spans them all, and a device list showing each of them online, all
 * reached through one provider container. SetUp builds the store and registers it before the
 * network starts and the devices are listed. TearDown waits for detached tasks, delivers posted
 * events and drops the subscriptions before the network stops and the store is unregistered.
 * Helpers run coroutines to their end on the event loop and reach single devices, list entries and
 * the selection by index.
 */
#pragma once

#include "ks_firmware_loader/src/async/detached_task.h"

#include "wait_until.h"

#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/database/domain/school_db.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_filter.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_service.h"
#include "ks_tidewell_app/src/features/discovery/data/ks_device_repository.h"
#include "ks_tidewell_app/src/features/discovery/data/scanner_timings_provider.h"
#include "ks_tidewell_app/src/utils/ipv4_extensions.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "tools/device_sim/src/simulated_network.h"

#include <QCoreApplication>
#include <QTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "run_until_done.h"

#include <chrono>
#include <memory>
#include <vector>

// Simulated devices on hosts 30 onwards of the loopback block, stored in one school of a store in
// a temporary folder and listed online in the device list, as a scan leaves them.
class ServiceFixture : public testing::Test {
protected:
    static constexpr int kFirstHost = 30;
    // Short CNAP, web and boot-info limits keep a refresh from holding a test up when a device is
    // slow to answer.
    static constexpr std::chrono::milliseconds kShortWait{300};
    static inline const QString kRenamePath = QStringLiteral("/cfg/devname.cgi");

    explicit ServiceFixture(int devices) : network_(devices, kFirstHost) {}

    void SetUp() override {
        ASSERT_TRUE(documents_.isValid());
        tidewell::ObjectBoxOptions options;
        options.documentsFolder = documents_.path();
        store_ = testing_support::runUntilDone(tidewell::ObjectBox::create(std::move(options)));
        tidewell::setObjectbox(store_);
        network_.start();
        for (int i = 0; i < network_.count(); ++i) {
            // Each simulated device comes back 20 ms after a restart, so waits for it to return
            // stay short.
            network_.device(i).setRestartDelay(std::chrono::milliseconds(20));
        }
        ks::ScannerTimings scanner;
        scanner.cnap.query = kShortWait;
        scanner.cnap.web = ks::HttpTimeouts{kShortWait, kShortWait};
        scanner.bootInfoTimeout = kShortWait;
        container_.read(tidewell::scannerTimingsProvider)->setState(scanner);
        // Listening to the list and filter providers keeps their state for the whole test; the
        // subscriptions are dropped only in TearDown.
        watching_.push_back(container_.listen(tidewell::deviceListProvider, [] {}));
        watching_.push_back(container_.listen(tidewell::deviceListFilterProvider, [] {}));
        listDevices();
    }

    void TearDown() override {
        // A configured device is refreshed in the background; let every such sweep end and
        // store its finds, so nothing the test started outlives it.
        EXPECT_TRUE(backgroundWorkEnded());
        // Events posted by the ended tasks are delivered while the subscriptions, network and
        // store still exist.
        QCoreApplication::sendPostedEvents();
        watching_.clear();
        network_.stop();
        // The store is unregistered last, once nothing started by the test can still write to it.
        tidewell::setObjectbox(nullptr);
    }

    static bool backgroundWorkEnded() {
        // Waits up to 30 s for the count of running detached tasks to reach zero; false means some
        // task was still running at the deadline.
        return testing_support::waitUntil([] { return ks::runningDetachedTasks() == 0; }, std::chrono::seconds(30));
    }

    template <typename T>
    static T await(QCoro::Task<T> task) {
        return testing_support::runUntilDone(std::move(task));
    }

    sim::SimulatedDevice &device(int i) { return network_.device(i); }

    // Once device i has answered a configuration upload, its web pages take these faults.
    void faultWebPagesAfterUpload(int i, const sim::HttpFaults &faults) {
        QObject::connect(&device(i), &sim::SimulatedDevice::httpRequestReceived, &device(i),
                         [this, i, faults](const sim::RecordedHttpRequest &request) {
                             if (request.path() == "/upload.cgi") {
                                 // The faults are set on the next turn of the device's loop, after
                                 // the upload request has been received, so the upload itself
                                 // still gets its answer. The connection lasts as long as the
                                 // device, so any later upload sets them again.
                                 QTimer::singleShot(0, &device(i), [this, i, faults] { device(i).setHttpFaults(faults); });
                             }
                         });
    }

    // at() throws std::out_of_range for an index past the listed devices.
    tidewell::DeviceDBPtr entry(int i) { return entries_.at(static_cast<std::size_t>(i)); }
    tidewell::DeviceList &deviceList() { return *container_.read(tidewell::deviceListProvider); }
    tidewell::DeviceListService &selection() { return *container_.read(tidewell::deviceListServiceProvider); }
    tidewell::DeviceListFilter &filter() { return *container_.read(tidewell::deviceListFilterProvider); }

    void selectAll() {
        for (const auto &listed : entries_) {
            selection().setTargetSelected(true, listed);
        }
    }

    // Fifty hosts past the first device, which lies outside the school's range whenever fewer than
    // fifty devices run.
    QHostAddress unusedAddress() const { return sim::SimulatedNetwork::hostAddress(kFirstHost + 50); }

    QTemporaryDir documents_;
    std::shared_ptr<tidewell::ObjectBox> store_;
    sim::SimulatedNetwork network_;
    tidewell::ProviderContainer container_;
    std::vector<ks::Subscription> watching_;
    std::vector<tidewell::DeviceDBPtr> entries_;
    testing_support::LogCapture applicationLog_{QStringLiteral("application")};
    testing_support::LogCapture dataLog_{QStringLiteral("data")};

private:
    void listDevices() {
        auto school = std::make_shared<tidewell::SchoolDB>();
        school->name = QStringLiteral("Sim school");
        // The range runs from the first device's host to one past the last, e.g. hosts 30 to 33
        // for three devices.
        school->startIP = tidewell::InternetAddressExtension::toInt(sim::SimulatedNetwork::hostAddress(kFirstHost));
        school->endIP =
            tidewell::InternetAddressExtension::toInt(sim::SimulatedNetwork::hostAddress(kFirstHost + network_.count()));
        school->isSelected = true;
        await(store_->schoolBox.put(school));
        for (int i = 0; i < network_.count(); ++i) {
            const sim::DeviceIdentity &identity = device(i).identity();
            auto listed = std::make_shared<tidewell::DeviceDB>();
            listed->mac = identity.mac.toLower();
            listed->name = identity.name;
            listed->type = identity.type;
            listed->fwVer = identity.fwVer;
            listed->caclVer = identity.caclVer;
            listed->schoolRef = school->schoolId;
            listed->school.setTargetId(school->schoolId);
            listed->ip = device(i).address();
            listed->renameApi = kRenamePath;
            listed->status = tidewell::DeviceStatus::online;
            await(store_->deviceBox.put(listed));
            entries_.push_back(listed);
        }
        // The list is filled directly from the stored entries, leaving it as a scan would without
        // running one.
        deviceList().update(entries_);
    }
};
