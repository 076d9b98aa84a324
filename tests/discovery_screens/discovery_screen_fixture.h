#pragma once

#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/database/domain/device_db.h"
#include "ks_tidewell_app/src/features/database/domain/school_db.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_filter.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_service.h"
#include "ks_tidewell_app/src/features/discovery/data/ks_device_repository.h"
#include "ks_tidewell_app/src/features/discovery/data/scanner_timings_provider.h"
#include "ks_tidewell_app/src/features/error_notices/presentation/snack_bar_host.h"
#include "ks_tidewell_app/src/utils/ipv4_extensions.h"

#include "tools/device_sim/src/simulated_network.h"

#include "log_capture.h"
#include "run_until_done.h"
#include "screen_fixture.h"

#include <QDir>
#include <QCoreApplication>
#include <QHostAddress>
#include <QMouseEvent>
#include <QQuickItem>
#include <QStringList>
#include <QTest>

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// The real window over a real store, with the discovery panel on its network tab. Schools and
// devices are stored directly; the device list and its filter are watched as the device table
// would, so the panel's changes to them are seen. The scans wait for answers as long as the
// program does: the simulated devices answer from this thread's loop, which a loaded machine can
// hold up past a shrunk wait, and an answering device must not be taken for a silent one. A test
// whose scans sweep only silent hosts may shorten the waits.
class DiscoveryScreenTest : public testing_support::ScreenTest {
protected:
    static constexpr std::chrono::milliseconds kShortWait{300};

    void SetUp() override {
        // As start-up does, so loggers below the root can have levels.
        ks::Logger::setHierarchicalLoggingEnabled(true);
        ScreenTest::SetUp();
        watching_.push_back(container_.listen(tidewell::deviceListProvider, [] {}));
        watching_.push_back(container_.listen(tidewell::deviceListFilterProvider, [] {}));
    }

    void TearDown() override {
        watching_.clear();
        ScreenTest::TearDown();
    }

    void useScannerWait(std::chrono::milliseconds wait) {
        ks::ScannerTimings timings;
        timings.cnap.query = wait;
        timings.cnap.web = ks::HttpTimeouts{wait, wait};
        timings.bootInfoTimeout = wait;
        container_.read(tidewell::scannerTimingsProvider)->setState(timings);
    }

    static QHostAddress host(int n) { return sim::SimulatedNetwork::hostAddress(n); }

    // A stored school over hosts first to last of the loopback block; waits for its row.
    qint64 storeSchool(const QString &name, int first, int last, bool selected = false, bool visible = true) {
        return storeSchool(name, host(first), host(last), selected, visible);
    }

    qint64 storeSchool(const QString &name, const QHostAddress &start, const QHostAddress &end, bool selected = false,
                       bool visible = true) {
        auto school = std::make_shared<tidewell::SchoolDB>();
        school->name = name;
        school->startIP = tidewell::InternetAddressExtension::toInt(start);
        school->endIP = tidewell::InternetAddressExtension::toInt(end);
        school->isSelected = selected;
        school->devicesVisibleInList = visible;
        testing_support::runUntilDone(tidewell::objectbox()->schoolBox.put(school));
        const qint64 id = school->schoolId;
        EXPECT_TRUE(waitFor([&] { return row(id) != nullptr; })) << name.toStdString();
        return id;
    }

    // A stored device of the school, listed once the list is read from the store again.
    tidewell::DeviceDBPtr storeDevice(const QString &mac, qint64 schoolId, int hostNumber) {
        auto device = std::make_shared<tidewell::DeviceDB>();
        device->mac = mac;
        device->name = QStringLiteral("Device ") + mac.right(2);
        device->type = QStringLiteral("KS-SIM");
        device->fwVer = QStringLiteral("1.0.0");
        device->cfgVer = QStringLiteral("0001");
        device->caclVer = QStringLiteral("0.1");
        device->schoolRef = schoolId;
        device->school.setTargetId(schoolId);
        device->ip = host(hostNumber);
        testing_support::runUntilDone(tidewell::objectbox()->deviceBox.put(device));
        return device;
    }

    // Reads the stored devices into the list, as the device table does when it is built.
    void loadDeviceList(std::size_t expected) {
        container_.read(tidewell::deviceRepositoryProvider)->initFromDB();
        EXPECT_TRUE(waitFor([&] { return listed().size() == expected; }));
    }

    const tidewell::DeviceListEntries &listed() { return container_.read(tidewell::deviceListProvider)->state(); }
    std::vector<tidewell::DeviceDBPtr> stored() {
        return testing_support::runUntilDone(tidewell::objectbox()->deviceBox.getAll());
    }
    tidewell::DeviceListService &deviceListService() { return *container_.read(tidewell::deviceListServiceProvider); }
    tidewell::HiddenSchoolIds hiddenSchools() {
        const auto &filter = container_.read(tidewell::deviceListFilterProvider)->state();
        const auto entry = filter.find(tidewell::DeviceListFilterKeys::hideSchoolId);
        return entry == filter.end() ? tidewell::HiddenSchoolIds{} : std::get<tidewell::HiddenSchoolIds>(entry->second);
    }


    QQuickItem *row(qint64 schoolId) const { return shownItem(QStringLiteral("schoolWidget:%1").arg(schoolId)); }
    QQuickItem *inRow(qint64 schoolId, const QString &objectName) const {
        QQuickItem *shown = row(schoolId);
        return shown == nullptr ? nullptr : shownItem(objectName, shown);
    }
    QList<QQuickItem *> rows() const {
        return shownItems(
            [](const QQuickItem *item) { return item->objectName().startsWith(QStringLiteral("schoolWidget:")); });
    }

    QObject *popup(const QString &objectName) const { return window_->findChild<QObject *>(objectName); }
    template <typename T>
    T *part() const {
        return window_->findChild<T *>();
    }
    tidewell::SnackBarHost &messageArea() const { return *window_->findChild<tidewell::SnackBarHost *>(); }

    static bool enabled(const QQuickItem *item) { return item != nullptr && item->isEnabled(); }
    static QString textOf(const QQuickItem *item) { return item == nullptr ? QString() : item->property("text").toString(); }

    // Replaces the text of the form's field (schoolName, startIp, endIp) by typing.
    void typeInto(const QString &fieldName, const QString &text) {
        QQuickItem *field = findVisible(fieldName + QStringLiteral("Field"));
        ASSERT_NE(field, nullptr) << fieldName.toStdString();
        click(field);
        pressKey(Qt::Key_A, Qt::ControlModifier);
        pressKey(Qt::Key_Backspace);
        typeText(text);
    }
    QString messageUnder(const QString &fieldName) const {
        return textOf(findVisible(fieldName + QStringLiteral("Message")));
    }
    QString fieldText(const QString &fieldName) const { return textOf(findVisible(fieldName + QStringLiteral("Field"))); }

    // Drags the school area's handle by dy in one movement; the pointer may leave the window.
    void dragHandleBy(int dy) {
        const QPointF start = centreOf(findVisible(QStringLiteral("dragHandle")));
        const QPointF end = start + QPointF(0, dy);
        sendMouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        sendMouse(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        sendMouse(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    }
    void sendMouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) const {
        QMouseEvent event(type, at, window_->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(window_, &event);
    }

    bool ringShown() const { return findVisible(QStringLiteral("discoveryStatusWidget")) != nullptr; }

    std::vector<ks::Subscription> watching_;
};

// Holds a write transaction on the store's file from a second connection, as another program
// would; the store's own connection then gives up after its busy time-out.
class StoreLock {
public:
    explicit StoreLock(const QString &documentsFolder) {
        const QByteArray path = QDir(QDir(documentsFolder).filePath(tidewell::ObjectBox::kDirectoryName))
                                    .filePath(tidewell::Store::kFileName)
                                    .toUtf8();
        EXPECT_EQ(sqlite3_open(path.constData(), &connection_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(connection_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~StoreLock() {
        sqlite3_exec(connection_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(connection_);
    }
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

private:
    sqlite3 *connection_ = nullptr;
};
