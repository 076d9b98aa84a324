/*
 * Drives the application's real window against a store seeded straight through the object-box
 * layer, and reads the device table back from the items the view currently shows. The seeding
 * helpers storeSchool and storeDevice must run before loadDevices, which asks the device
 * repository to read the store and then waits until the expected number of rows is shown. Filters,
 * column choices and a firmware file are set through the same container providers the screens
 * read, so the table reacts as it would to a user's action. Row, cell and heading lookups go
 * through shown items named by convention, such as "deviceRow:" followed by the MAC,
 * "cell:<field>" and "heading:<field>". Each lookup returns null when the item is not shown, and
 * the text and colour readers turn that into an empty string or an invalid colour.
 */
#pragma once

#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/database/domain/device_db.h"
#include "ks_tidewell_app/src/features/database/domain/school_db.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_filter.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_service.h"
#include "ks_tidewell_app/src/features/device_list/domain/device_list_column_definition.h"
#include "ks_tidewell_app/src/features/discovery/data/ks_device_repository.h"
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_service.h"
#include "ks_tidewell_app/src/utils/ipv4_extensions.h"

#include "tools/device_sim/src/cua_builder.h"
#include "tools/device_sim/src/firmware_image_builder.h"

#include "run_until_done.h"
#include "screen_fixture.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QQuickItem>
#include <QTest>
#include <QTextStream>

#include <functional>
#include <vector>

// The real window with the device table on its network tab, over a store seeded directly.
class DeviceTableScreenTest : public testing_support::ScreenTest {
protected:
    // Type id written into each simulated firmware archive. The tests expect an archive carrying
    // it to highlight the "KS-SIM" rows and no others.
    static constexpr quint16 kSimType = 0x0a1b;

    void SetUp() override {
        ks::Logger::setHierarchicalLoggingEnabled(true);
        ScreenTest::SetUp();
    }

    qint64 storeSchool(const QString &name, const QHostAddress &start = QHostAddress(QStringLiteral("10.0.0.1")),
                       const QHostAddress &end = QHostAddress(QStringLiteral("10.0.0.250"))) {
        auto school = std::make_shared<tidewell::SchoolDB>();
        school->name = name;
        school->startIP = tidewell::InternetAddressExtension::toInt(start);
        school->endIP = tidewell::InternetAddressExtension::toInt(end);
        school->devicesVisibleInList = true;
        testing_support::runUntilDone(tidewell::objectbox()->schoolBox.put(school));
        return school->schoolId;
    }

    struct Seed {
        QString mac;
        QString name;
        QString type = QStringLiteral("KS-SIM");
        QString ip = QStringLiteral("10.0.0.1");
        std::optional<QString> cfgVer = QStringLiteral("0001");
    };

    // Firmware and list versions are fixed, and both school links (schoolRef and the school
    // relation) get the same id. The returned pointer is the stored object, which tests later hand
    // to setDeviceStatus.
    tidewell::DeviceDBPtr storeDevice(qint64 schoolId, const Seed &seed) {
        auto device = std::make_shared<tidewell::DeviceDB>();
        device->mac = seed.mac;
        device->name = seed.name;
        device->type = seed.type;
        device->fwVer = QStringLiteral("1.0.0");
        device->cfgVer = seed.cfgVer;
        device->caclVer = QStringLiteral("0.1");
        device->schoolRef = schoolId;
        device->school.setTargetId(schoolId);
        device->ip = QHostAddress(seed.ip);
        testing_support::runUntilDone(tidewell::objectbox()->deviceBox.put(device));
        return device;
    }

    // Reads the stored devices into the list, as the table does when it is built.
    void loadDevices(int expected) {
        // Nothing reaches the table until initFromDB runs, so devices stored after this call stay
        // hidden until another load. If the wait fails, it reports the count actually shown.
        container_.read(tidewell::deviceRepositoryProvider)->initFromDB();
        ASSERT_TRUE(waitFor([&] { return rows().size() == expected; })) << rows().size();
    }

    // A firmware archive for the simulated type, chosen as the firmware file.
    void chooseFirmware(int files = 1, int records = 2) {
        // Writes fw.cua into the home folder with `files` entries of `records` records each; the
        // defaults give one entry, "fw0.bin", with two records. The service then checks the
        // archive, and setFirmwareFile needs the CuaInfo that this check returns, so the check has
        // to finish first.
        const QString path = home_.filePath(QStringLiteral("fw.cua"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        sim::CuaBuilder archive;
        archive.info(kSimType);
        for (int i = 0; i < files; ++i) {
            archive.entry(QStringLiteral("fw%1.bin").arg(i), sim::FirmwareImageBuilder().records(records).build());
        }
        file.write(archive.build());
        file.close();
        auto service = container_.read(tidewell::firmwareUpdateServiceProvider);
        const ks::CuaInfo info = testing_support::runUntilDone(service->checkFirmwareAt(path));
        service->setFirmwareFile(tidewell::FirmwareData(QStringLiteral("fw.cua"), path, info));
    }

    // The school's devices stay in the list but drop out of the shown rows and out of the
    // highlighted count, as the two-school test checks with "1 of 3".
    void hideSchool(qint64 schoolId) {
        container_.read(tidewell::deviceListFilterProvider)
            ->addFilter({tidewell::DeviceListFilterKeys::hideSchoolId, schoolId});
    }

    // Stores the fixed columns and these fields as the column choice.
    void showFields(const QStringList &fields) {
        // The fixed columns always come first. Each given name must be a DeviceDataField enum
        // name, such as "cfgVer" or "blVer". storeColumns is awaited, so a test can wait for the
        // new headings right after this call.
        auto definitions = tidewell::DeviceListColumnDefinition::fixedColumns();
        for (const QString &field : fields) {
            definitions.append(tidewell::DeviceListColumnDefinition::of(*ks::enumFromName<tidewell::DeviceDataField>(field)));
        }
        testing_support::runUntilDone(deviceListService().storeColumns(definitions));
    }

    // Points the desktop's documents folder at the path, as the user's folder settings do.
    void useDocumentsFolder(const QString &path) {
        // Writes a user-dirs.dirs file with a single XDG_DOCUMENTS_DIR line under home_/xdg, then
        // points XDG_CONFIG_HOME at that folder. The environment change lasts beyond this call for
        // the rest of the process.
        const QString config = home_.filePath(QStringLiteral("xdg"));
        ASSERT_TRUE(QDir().mkpath(config));
        QFile dirs(QDir(config).filePath(QStringLiteral("user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        QTextStream(&dirs) << "XDG_DOCUMENTS_DIR=\"" << path << "\"\n";
        dirs.close();
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
    }

    tidewell::DeviceListService &deviceListService() { return *container_.read(tidewell::deviceListServiceProvider); }
    tidewell::DeviceList &deviceList() { return *container_.read(tidewell::deviceListProvider); }


    // The shown rows, top to bottom.
    QList<QQuickItem *> rows() const {
        // Only rows the view has built are found, so on a long list this gives the rows near the
        // view and not every device. Sorting by y gives screen order, which the found order need
        // not follow.
        auto found = shownItems(
            [](const QQuickItem *item) { return item->objectName().startsWith(QStringLiteral("deviceRow:")); });
        std::sort(found.begin(), found.end(), [](const QQuickItem *a, const QQuickItem *b) { return a->y() < b->y(); });
        return found;
    }
    // Takes everything after the first ':' and cuts it at the first '|'. The MAC's own colons
    // survive because a section from field 1 runs to the end. Example:
    // "deviceRow:00:00:00:00:00:01|x" gives "00:00:00:00:00:01".
    static QString macOf(const QQuickItem *row) { return row->objectName().section(u':', 1).section(u'|', 0, 0); }
    // The view places moved rows when it next draws; this places them now, where the model has them.
    void placeRows() const {
        QMetaObject::invokeMethod(findObject(QStringLiteral("deviceTableWidget")), "forceLayout");
    }
    QStringList rowMacs() const {
        QStringList macs;
        for (const QQuickItem *shown : rows()) {
            macs.append(macOf(shown));
        }
        return macs;
    }
    // Linear search over the shown rows. It returns null when the device is filtered out or its
    // row has not been built.
    QQuickItem *row(const QString &mac) const {
        for (QQuickItem *shown : rows()) {
            if (macOf(shown) == mac) {
                return shown;
            }
        }
        return nullptr;
    }
    // The text item of a column's cell in the row.
    QQuickItem *cellText(const QString &mac, const QString &field) const {
        // Looks for "cell:<field>" inside the row and then for its "cellText" child. Any missing
        // step gives null, so cell() reads an absent column as an empty string.
        QQuickItem *shown = row(mac);
        QQuickItem *cell = shown == nullptr ? nullptr : shownItem(QStringLiteral("cell:") + field, shown);
        return cell == nullptr ? nullptr : shownItem(QStringLiteral("cellText"), cell);
    }
    QString cell(const QString &mac, const QString &field) const { return textOf(cellText(mac, field)); }
    QQuickItem *inRow(const QString &mac, const QString &objectName) const {
        QQuickItem *shown = row(mac);
        return shown == nullptr ? nullptr : shownItem(objectName, shown);
    }
    // Column titles, left to right, "Status" first.
    QStringList headings() const {
        // Sorting by x gives screen order. The text after "heading:" is the field name:
        // "heading:schoolId" gives "schoolId".
        auto found = shownItems([](const QQuickItem *item) {
            return item->objectName().startsWith(QStringLiteral("heading:"));
        });
        std::sort(found.begin(), found.end(), [](const QQuickItem *a, const QQuickItem *b) { return a->x() < b->x(); });
        QStringList fields;
        for (const QQuickItem *heading : found) {
            fields.append(heading->objectName().section(u':', 1));
        }
        return fields;
    }
    QQuickItem *heading(const QString &field) const { return shownItem(QStringLiteral("heading:") + field); }
    bool arrowOn(const QString &field) const {
        // True only when the heading is shown and holds a shown "sortArrow" item. The sort tests
        // expect this for the current sort heading and not for the others.
        QQuickItem *shown = heading(field);
        return shown != nullptr && shownItem(QStringLiteral("sortArrow"), shown) != nullptr;
    }

    // Hovers the name, presses the pencil and types the name over the current one.
    void startRename(const QString &mac, const QString &name) {
        // The rename button appears only on hover, hence the wait before the shown name is read
        // and the button clicked. Ctrl+A selects the current text so the typed name replaces it.
        // The edit is left uncommitted for the caller to finish.
        hoverAnew(inRow(mac, QStringLiteral("nameCell")));
        ASSERT_TRUE(waitFor([&] { return inRow(mac, QStringLiteral("renameButton")) != nullptr; }));
        const QString shown = cell(mac, QStringLiteral("name"));
        click(inRow(mac, QStringLiteral("renameButton")));
        QQuickItem *field = inRow(mac, QStringLiteral("renameField"));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(waitFor([&] { return field->hasActiveFocus(); }));
        EXPECT_EQ(textOf(field), shown);
        pressKey(Qt::Key_A, Qt::ControlModifier);
        typeText(name);
    }

    // Both readers return an empty string or an invalid QColor for a null item. A check against a
    // missing item therefore fails on its value instead of dereferencing null.
    static QString textOf(const QQuickItem *item) { return item == nullptr ? QString() : item->property("text").toString(); }
    static QColor colourOf(const QQuickItem *item) {
        return item == nullptr ? QColor() : item->property("color").value<QColor>();
    }
    // Text of the "deviceListHeader" item in the form "N of M devices highlighted". It is empty
    // while the header is not shown.
    QString headerText() const { return textOf(findVisible(QStringLiteral("deviceListHeader"))); }
};
