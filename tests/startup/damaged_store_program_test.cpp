/*
 * Starts the built program as a child process against a store folder made broken in five ways, and
 * checks each run. In each case the program must end by itself with exit code one and print a
 * start-up refusal naming the folder and the specific reason. It must also never reach crash
 * reporting and must leave the folder's contents unchanged. Damaged stores are real stores built
 * through ObjectBox, written out as bytes and then altered in one place by the store_damage
 * helpers. Each case gets its own temporary home folder, so no state carries from one case to the
 * next.
 */
#include "folder_snapshot.h"
#include "program_environment.h"
#include "run_until_done.h"
#include "store_damage.h"

#include "ks_tidewell_app/src/features/database/data/object_box.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

// Several times what a refusal takes on a loaded machine; a program still running then hangs.
constexpr int kRefusalMilliseconds = 15000;

// 8192 copies of one byte; the matching case expects only the prefix "the file is damaged: ", so
// whatever detail follows it is not pinned.
void writeGarbage(const QString &file) { testing_support::writeFile(file, QByteArray(8192, '\x5a')); }

// A zero-byte file, which the case expects to be called not a store of this tool rather than
// damaged.
void writeEmpty(const QString &file) { testing_support::writeFile(file, {}); }

// A named pipe with owner read and write, so the store path exists but is not a regular file; a
// failed ASSERT here only leaves this helper, hence the caller's ASSERT_NO_FATAL_FAILURE.
void makeFifo(const QString &file) { ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0); }

// A store of one school with a device and a configuration backup, closed; its file's bytes.
QByteArray healthyStoreBytes() {
    // The temporary folder is removed when this function returns, so the store lives only until
    // its bytes have been read.
    QTemporaryDir documents;
    tidewell::ObjectBoxOptions options;
    options.documentsFolder = documents.path();
    auto holder = testing_support::runUntilDone(tidewell::ObjectBox::create(std::move(options)));
    auto school = std::make_shared<tidewell::SchoolDB>();
    school->name = QStringLiteral("North");
    testing_support::runUntilDone(holder->schoolBox.put(school));
    auto device = std::make_shared<tidewell::DeviceDB>();
    device->mac = QStringLiteral("00:1a:2b:3c:4d:5e");
    // The device points at the school both through its reference field and through its relation's
    // target id.
    device->schoolRef = school->schoolId;
    device->school.setTargetId(school->schoolId);
    testing_support::runUntilDone(holder->deviceBox.put(device));
    // The backup holds 64 bytes of content and is tied to the device only by sharing its MAC.
    auto backup = tidewell::ConfigFileDB::fromFile(ks::ConfigFile(QByteArray(64, 'c')));
    backup->mac = device->mac;
    testing_support::runUntilDone(holder->configFileBox.put(backup));
    // The path is taken from the holder's store while the holder still exists; the file is opened
    // only after the reset.
    QFile stored(QDir(holder->store->directory()).filePath(tidewell::Store::kFileName));
    // Closed, so that every commit is in the file and none in its log.
    holder.reset();
    // An unreadable file gives an empty array, which damagedStore would then write as an empty
    // store.
    return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
}

// That store with the damage done to it.
std::function<void(const QString &)> damagedStore(std::function<void(const QString &)> damage) {
    // Each call writes a fresh healthy store before damaging it, so no case sees another's damage.
    return [damage = std::move(damage)](const QString &file) {
        testing_support::writeFile(file, healthyStoreBytes());
        damage(file);
    };
}

// The real program, started with a home folder of its own, so its documents folder is there.
TEST(DamagedStoreProgram, EndsWithAClearMessageOnStandardErrorAndExitCodeOne) {
    namespace damage = testing_support::store_damage;
    struct Case {
        const char *name;
        std::function<void(const QString &)> make;
        QString reason;
    };
    // Each reason is matched as a substring of standard error, so it may be only the stable start
    // of the message.
    const Case stores[] = {
        {"garbage", writeGarbage, QStringLiteral("the file is damaged: ")},
        {"empty", writeEmpty, QStringLiteral("the database is not a store of this tool")},
        {"a FIFO", makeFifo, QStringLiteral("tidewell-store.sqlite3 is not a regular file")},
        {"an index entry deleted",
         damagedStore([](const QString &file) { damage::dropIndexEntry(file, "DeviceDB_mac_suffix", 1); }),
         QStringLiteral("the file is damaged: row 1 missing from index DeviceDB_mac_suffix")},
        {"a school's name not UTF-8",
         damagedStore([](const QString &file) { damage::writeInvalidText(file, "SchoolDB", "name", 1); }),
         QStringLiteral("the stored SchoolDB with id 1 cannot be read: Stored text is not valid UTF-8")},
    };
    for (const auto &[name, make, reason] : stores) {
        SCOPED_TRACE(name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        // Under the home folder that programEnvironment sets as HOME, so the program looks for its
        // store here.
        const QString storeFolder = QDir(home.path()).filePath(QStringLiteral("Documents/obx-v0.5"));
        ASSERT_TRUE(QDir().mkpath(storeFolder));
        // Stops this case, not only the helper, when the helper's own assertion failed, such as
        // mkfifo returning non-zero.
        ASSERT_NO_FATAL_FAILURE(make(QDir(storeFolder).filePath(QStringLiteral("tidewell-store.sqlite3"))));
        // Taken before the launch and compared after it, so any file written, removed or changed
        // by the program fails the case.
        const testing_support::FolderSnapshot before(storeFolder);

        QProcess program;
        program.setProcessEnvironment(testing_support::programEnvironment(home.path()));
        program.start(QStringLiteral(KS_TIDEWELL_APP), {});
        // A program still running after the limit counts as hung, and the rest of the case is
        // skipped.
        ASSERT_TRUE(program.waitForFinished(kRefusalMilliseconds)) << "the program kept running";

        // NormalExit tells a deliberate exit apart from a crash, which would also give a non-zero
        // code.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(errors.contains(QStringLiteral("Kestrin Tidewell cannot start: "))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(
            QStringLiteral("The store in \"%1\" cannot be opened, and is left as it is: ").arg(storeFolder)))
            << errors.toStdString();
        EXPECT_TRUE(errors.contains(reason)) << errors.toStdString();
        // No crash-reporting line shows the refusal came before crash reporting was set up.
        EXPECT_FALSE(errors.contains(QStringLiteral("Crash reporting"))) << errors.toStdString();
        EXPECT_EQ(testing_support::FolderSnapshot(storeFolder), before);
    }
}

} // namespace
