/*
 * Tests how Store::open and the ObjectBox holder treat the store folder. Stores of another model,
 * damaged or foreign SQLite files, and store files or siblings that are FIFOs, sockets, folders or
 * links to devices are refused with a StoreException naming the folder, and a snapshot of the
 * folder shows that nothing was changed. A symbolic link to a good store opens, and a store copied
 * with its write-ahead log while still open opens with the commits in that log. The last tests
 * check where the holder puts the store and the process-wide holder.
 */
#include "fifo_release.h"
#include "folder_snapshot.h"
#include "store_fixture.h"

#include "ks_tidewell_app/src/features/database/data/store/store_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using store_test::StoreFixture;
using tidewell::Store;
using tidewell::StoreException;

QByteArray contents(const QString &path) {
    QFile file(path);
    // Empty when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void makeFifo(const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }

// A socket file stays where it was bound after its descriptor is closed.
void makeSocket(const QString &path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // Less-than keeps room for the terminating zero, which the zero-initialised address already
    // holds.
    ASSERT_LT(std::size_t(native.size()), sizeof address.sun_path);
    std::copy(native.begin(), native.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    ::close(fd);
    ASSERT_EQ(bound, 0);
}

std::function<void(const QString &)> linkTo(const QString &target) {
    return [target](const QString &link) { ASSERT_TRUE(QFile::link(target, link)); };
}

void makeFolder(const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); }

// The store file and, when they are there, its log and shared-memory index, as a killed run
// leaves them.
void copyStoreFiles(const QString &from, const QString &to) {
    // The empty suffix is the store file itself; -wal and -shm are copied only when present.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(from + suffix)) {
            ASSERT_TRUE(QFile::copy(from + suffix, to + suffix));
        }
    }
}

// Enough records to spread the store over many pages; the damaged-store test needs more than eight
// 4096-byte pages.
constexpr int kDevices = 300;

std::shared_ptr<tidewell::ObjectBox> holderWithDevices(const QString &documents) {
    tidewell::ObjectBoxOptions options;
    options.documentsFolder = documents;
    const auto holder = testing_support::runUntilDone(tidewell::ObjectBox::create(std::move(options)));
    std::vector<std::shared_ptr<tidewell::DeviceDB>> devices;
    for (int i = 0; i < kDevices; ++i) {
        auto device = std::make_shared<tidewell::DeviceDB>();
        // The index is zero-padded to five digits, so device 7 gets 00:1a:2b:3c:00007.
        device->mac = QStringLiteral("00:1a:2b:3c:%1").arg(i, 5, 10, QChar(u'0'));
        device->name = QStringLiteral("Device with a name long enough to fill pages %1").arg(i);
        devices.push_back(device);
    }
    testing_support::runUntilDone(holder->deviceBox.putMany(devices));
    return holder;
}

class StoreOpening : public ::testing::Test {
protected:
    std::shared_ptr<Store> open(const tidewell::ModelDefinition &model) {
        return testing_support::runUntilDone(Store::open(folder(), model, store_test::fastOptions()));
    }

    // The open's failure text; empty when it opened.
    QString openFailure(const tidewell::ModelDefinition &model) {
        // Only StoreException is caught; any other exception leaves the test.
        try {
            open(model);
        } catch (const StoreException &error) {
            return error.message();
        }
        return {};
    }

    // A new store of this model in another folder, closed; its bytes.
    static QByteArray freshStore(const QString &elsewhere) {
        testing_support::runUntilDone(Store::open(elsewhere, model(), store_test::fastOptions())).reset();
        return contents(QDir(elsewhere).filePath(Store::kFileName));
    }

    // The same folder name the holder uses under the documents folder, as the holder test checks.
    QString folder() const { return documents.filePath(QStringLiteral("obx-v0.5")); }
    QString storeFile() const { return QDir(folder()).filePath(Store::kFileName); }
    static const tidewell::ModelDefinition &model() { return tidewell::getObjectBoxModel().definition; }

    QTemporaryDir documents;
};

TEST_F(StoreOpening, CreatesTheFolderAndOpensItsOwnStoreAgain) {
    ASSERT_FALSE(QDir(folder()).exists());
    open(model());
    EXPECT_TRUE(QFile::exists(storeFile()));
    EXPECT_EQ(openFailure(model()), QString());
}

TEST_F(StoreOpening, AStoreOfAnotherModelIsRefusedAndLeftAsItIs) {
    open(model());
    const QByteArray before = contents(storeFile());
    struct Case {
        const char *change;
        void (*apply)(tidewell::ModelDefinition &);
    };
    const Case cases[] = {
        {"a property uid", [](tidewell::ModelDefinition &m) { m.entities[1].properties[2].id.uid += 1; }},
        {"an index id", [](tidewell::ModelDefinition &m) { m.entities[1].properties[10].index->id = 4; }},
        {"a property flag", [](tidewell::ModelDefinition &m) { m.entities[2].properties[4].flags = 8; }},
        {"the last index id", [](tidewell::ModelDefinition &m) { m.lastIndexId.id = 4; }},
        {"a retired uid", [](tidewell::ModelDefinition &m) { m.retiredPropertyUids.push_back(1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        tidewell::ModelDefinition other = model();
        c.apply(other);
        const QString failure = openFailure(other);
        EXPECT_TRUE(failure.contains(folder())) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("another model"))) << failure.toStdString();
    }
    // None of the refused opens changed the file, and the unchanged model still opens.
    EXPECT_EQ(contents(storeFile()), before);
    EXPECT_EQ(openFailure(model()), QString());
}

TEST_F(StoreOpening, ADamagedFileIsRefusedNamingTheFolderAndNeverTouched) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    // 22 bytes repeated 300 times gives 6600 bytes of text.
    const QByteArray garbage = QByteArray("not a database at all ").repeated(300);
    write(storeFile(), garbage);
    const QString failure = openFailure(model());
    EXPECT_TRUE(failure.contains(folder())) << failure.toStdString();
    EXPECT_EQ(contents(storeFile()), garbage);
}

TEST_F(StoreOpening, ADatabaseOfSomethingElseIsRefusedAndNeverTouched) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    const QByteArray before = contents(storeFile());

    const QString failure = openFailure(model());
    EXPECT_TRUE(failure.contains(folder())) << failure.toStdString();
    // Unlike a damaged file, a readable SQLite database of other tables gets a reason of its own.
    EXPECT_TRUE(failure.contains(QStringLiteral("not a store of this tool"))) << failure.toStdString();
    EXPECT_EQ(contents(storeFile()), before);
}

TEST_F(StoreOpening, DamagedStoresAreRefusedAndTheFileAndItsSiblingsStayByteIdentical) {
    QTemporaryDir scratch;
    const QString goodFile = QDir(scratch.filePath(QStringLiteral("obx-v0.5"))).filePath(Store::kFileName);
    holderWithDevices(scratch.path()).reset();
    const QByteArray good = contents(goodFile);
    constexpr int kPageSize = 4096;
    ASSERT_GT(good.size(), 8 * kPageSize);
    QByteArray flipped = good;
    // The middle page, rounded down to a page boundary: a 40960-byte file gives page 5 and offset
    // 20480; every byte of that page is then inverted.
    const qsizetype page = (good.size() / kPageSize / 2) * kPageSize;
    for (qsizetype i = page; i < page + kPageSize; ++i) {
        flipped[i] = char(~flipped[i]);
    }

    const QString foreignFile = scratch.filePath(QStringLiteral("foreign.sqlite3"));
    sqlite3 *foreign = nullptr;
    ASSERT_EQ(sqlite3_open(foreignFile.toUtf8().constData(), &foreign), SQLITE_OK);
    // With automatic checkpoints off, the inserted row stays in the foreign file's -wal log rather
    // than the main file.
    ASSERT_EQ(sqlite3_exec(foreign,
                           "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                           "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    struct Case {
        const char *name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"0 bytes", [&] { write(storeFile(), {}); }},
        {"1 byte", [&] { write(storeFile(), "S"); }},
        {"truncated", [&] { write(storeFile(), good.left(good.size() / 2)); }},
        {"a flipped page", [&] { write(storeFile(), flipped); }},
        {"a foreign database with its log", [&] { copyStoreFiles(foreignFile, storeFile()); }},
        {"a store with a stray journal", [&] {
             write(storeFile(), flipped);
             // A leftover journal beside the damaged store; the snapshot check shows the open
             // neither applied nor deleted it.
             write(storeFile() + QStringLiteral("-journal"), QByteArray(512, 'j'));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(folder()).removeRecursively() || !QDir(folder()).exists());
        ASSERT_TRUE(QDir().mkpath(folder()));
        // A foreign sibling in every case, so the snapshot also shows that files beside the store
        // are left as they were.
        write(QDir(folder()).filePath(QStringLiteral("data.mdb")), QByteArray(64, '\x7f'));
        c.make();
        const testing_support::FolderSnapshot before(folder());

        const QString failure = openFailure(model());

        EXPECT_TRUE(failure.contains(folder())) << failure.toStdString();
        // The whole folder, store, siblings and any log or index, must be byte-identical to before
        // the open.
        EXPECT_EQ(testing_support::FolderSnapshot(folder()), before);
    }
    // The foreign connection stays open until here, since SQLite checkpoints and removes the -wal
    // file when its last connection closes, which would leave nothing for the log case to copy.
    sqlite3_close(foreign);
}

// Far longer than a refusal takes on a loaded machine: an open still running then waits on a FIFO.
constexpr std::chrono::seconds kFifoGrace{5};

TEST_F(StoreOpening, FilesThatAreNotRegularAreRefusedAtOnceAndLeftAsTheyAre) {
    QTemporaryDir scratch;
    const QByteArray good = freshStore(scratch.path());
    const QString fifoElsewhere = scratch.filePath(QStringLiteral("pipe"));
    makeFifo(fifoElsewhere);

    struct Case {
        const char *name;
        QString suffix;
        std::function<void(const QString &file)> make;
    };
    const Case cases[] = {
        {"a FIFO as the store", {}, makeFifo},
        {"a FIFO as its log", QStringLiteral("-wal"), makeFifo},
        {"a FIFO as its index", QStringLiteral("-shm"), makeFifo},
        {"a FIFO as its journal", QStringLiteral("-journal"), makeFifo},
        {"a socket as the store", {}, makeSocket},
        {"a link to a device as the store", {}, linkTo(QStringLiteral("/dev/null"))},
        {"a link to a device as its index", QStringLiteral("-shm"), linkTo(QStringLiteral("/dev/zero"))},
        {"a link to a FIFO as the store", {}, linkTo(fifoElsewhere)},
        {"a folder as its journal", QStringLiteral("-journal"), makeFolder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(folder()).removeRecursively() || !QDir(folder()).exists());
        ASSERT_TRUE(QDir().mkpath(folder()));
        const QString file = storeFile() + c.suffix;
        // For a sibling case a good store is written first, so only the odd sibling can cause the
        // refusal.
        if (!c.suffix.isEmpty()) {
            write(storeFile(), good);
        }
        c.make(file);
        const testing_support::FolderSnapshot before(folder());
        // The expectation below reads released() as the open having waited on a FIFO, either the
        // case's own file or the FIFO a link points to.
        const testing_support::FifoRelease release({file, fifoElsewhere}, kFifoGrace);

        const QString failure = openFailure(model());

        EXPECT_FALSE(release.released()) << "the open waited on a FIFO";
        EXPECT_TRUE(failure.contains(folder())) << failure.toStdString();
        // The reason names only the odd file, e.g. the store's file name followed by -shm for the
        // index cases.
        const QString reason = QFileInfo(file).fileName() + QStringLiteral(" is not a regular file");
        EXPECT_TRUE(failure.contains(reason)) << failure.toStdString();
        EXPECT_EQ(testing_support::FolderSnapshot(folder()), before);
    }
}

TEST_F(StoreOpening, ALinkToAStoreElsewhereOpens) {
    QTemporaryDir scratch;
    freshStore(scratch.path());
    ASSERT_TRUE(QDir().mkpath(folder()));
    linkTo(QDir(scratch.path()).filePath(Store::kFileName))(storeFile());
    // A symbolic link to a regular store is followed and accepted, unlike links to a device or a
    // FIFO.
    EXPECT_EQ(openFailure(model()), QString());
}

TEST_F(StoreOpening, AStoreKilledWithItsLastCommitsInItsLogOpensWithThem) {
    QTemporaryDir scratch;
    const QString runningFile = QDir(scratch.filePath(QStringLiteral("obx-v0.5"))).filePath(Store::kFileName);
    // running keeps the store open, so its last commits are still in the -wal file when the three
    // files are copied, as a killed run would leave them.
    const auto running = holderWithDevices(scratch.path());
    ASSERT_GT(QFileInfo(runningFile + QStringLiteral("-wal")).size(), 0);
    ASSERT_TRUE(QDir().mkpath(folder()));
    copyStoreFiles(runningFile, storeFile());

    tidewell::ObjectBoxOptions options;
    options.documentsFolder = documents.path();
    const auto reopened = testing_support::runUntilDone(tidewell::ObjectBox::create(std::move(options)));
    // All 300 devices come back, so the open took the commits from the copied log.
    EXPECT_EQ(testing_support::runUntilDone(reopened->deviceBox.getAll()).size(), std::size_t(kDevices));
}

TEST_F(StoreOpening, OtherFilesInTheFolderAreLeftAlone) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString foreign = QDir(folder()).filePath(QStringLiteral("data.mdb"));
    write(foreign, QByteArray(4096, '\x7f'));
    open(model());
    EXPECT_EQ(contents(foreign), QByteArray(4096, '\x7f'));
}

TEST_F(StoreOpening, HolderOpensObxUnderTheDocumentsFolder) {
    tidewell::ObjectBoxOptions options;
    options.documentsFolder = documents.path();
    const auto holder = testing_support::runUntilDone(tidewell::ObjectBox::create(std::move(options)));
    // The holder places the store in obx-v0.5 under the documents folder, given with native
    // separators.
    EXPECT_EQ(holder->store->directory(), QDir::toNativeSeparators(folder()));
    EXPECT_TRUE(QFile::exists(storeFile()));
}

TEST_F(StoreOpening, ProcessWideHolderIsThereOnlyOnceSet) {
    // Cleared first so objectbox() is unset; it throws ks::StateError until a holder is set.
    tidewell::setObjectbox(nullptr);
    EXPECT_THROW(tidewell::objectbox(), ks::StateError);
    tidewell::ObjectBoxOptions options;
    options.documentsFolder = documents.path();
    const auto holder = testing_support::runUntilDone(tidewell::ObjectBox::create(std::move(options)));
    tidewell::setObjectbox(holder);
    EXPECT_EQ(tidewell::objectbox(), holder);
    // Cleared again so later tests start with no process-wide holder.
    tidewell::setObjectbox(nullptr);
}

} // namespace
