/*
 * Checks that the store refuses to open when the running user cannot write its file, log, index or
 * folder, and that it leaves such a store untouched. The test needs root to hand files to other
 * owners. For each case it runs itself again in a child process: environment variables tell the
 * child which documents folder to open and what refusal text to expect, and the child drops to an
 * unprivileged account before opening. The parent builds each case from stores that an earlier
 * holder left either closed or still open, changes owners or modes, and compares folder snapshots
 * taken before and after the child ran.
 */
#include "child_run.h"
#include "folder_snapshot.h"
#include "store_fixture.h"

#include "ks_tidewell_app/src/features/database/data/store/store_exception.h"

#include <QDir>
#include <QFile>

#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

using tidewell::Store;

// Set in the child run: the documents folder whose store it opens as an unprivileged user.
const char *const kFolderVariable = "TIDEWELL_STORE_RIGHTS_FOLDER";
// Set in the child run: a text its refusal must hold; empty when the store must open.
const char *const kRefusalVariable = "TIDEWELL_STORE_RIGHTS_REFUSAL";
// Must match this test's own name, because the child run is told to run exactly this test, and
// only the environment sends it down the child branch.
const QByteArray kThisTest = "StoreRights.AStoreThisUserCannotWriteIsRefusedAndLeftAsItIs";
// Fallback uid and gid used when the system has no "nobody" entry.
constexpr uid_t kNobody = 65534;

struct Account {
    uid_t uid;
    gid_t gid;
};

Account unprivileged() {
    const passwd *nobody = getpwnam("nobody");
    return nobody == nullptr ? Account{kNobody, kNobody} : Account{nobody->pw_uid, nobody->pw_gid};
}

// Root writes whatever the modes say, so only another user sees what the rights forbid. Kept
// dumpable, so the sanitizers can still read this process's own maps.
bool becomeUnprivileged() {
    // Order matters: the supplementary groups and the group ids must be dropped while the process
    // still runs as root, because once setresuid gives up root it can no longer change them. The
    // && chain stops at the first call that fails.
    const Account user = unprivileged();
    return setgroups(0, nullptr) == 0 && setresgid(user.gid, user.gid, user.gid) == 0 &&
           setresuid(user.uid, user.uid, user.uid) == 0 && prctl(PR_SET_DUMPABLE, 1) == 0;
}

QString storeFolder(const QString &documents) {
    return QDir::toNativeSeparators(QDir(documents).filePath(tidewell::ObjectBox::kDirectoryName));
}

std::shared_ptr<tidewell::ObjectBox> openIn(const QString &documents) {
    tidewell::ObjectBoxOptions options;
    options.documentsFolder = documents;
    options.store = store_test::fastOptions();
    return testing_support::runUntilDone(tidewell::ObjectBox::create(std::move(options)));
}

void putSchool(tidewell::ObjectBox &holder) {
    auto school = std::make_shared<tidewell::SchoolDB>();
    school->name = QStringLiteral("North");
    testing_support::runUntilDone(holder.schoolBox.put(school));
}

// The child's part: opens the store as the unprivileged user; a store it may open takes a save.
void openAsAnotherUser(const QString &documents, const QString &refusal) {
    ASSERT_TRUE(becomeUnprivileged());
    // Confirms that the switch took effect; run as root, every case would open.
    ASSERT_NE(geteuid(), 0u);
    try {
        const auto holder = openIn(documents);
        // A store that opens when a refusal was expected fails here, and the save below still
        // runs.
        EXPECT_TRUE(refusal.isEmpty()) << "the store opened";
        putSchool(*holder);
    } catch (const tidewell::StoreException &error) {
        // A refusal when the store should have opened fails here and shows the message. Any
        // refusal must also quote the store folder and contain the case's text.
        EXPECT_FALSE(refusal.isEmpty()) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QLatin1Char('"') + storeFolder(documents) + QLatin1Char('"')))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(refusal)) << error.message().toStdString();
    }
}

void giveTo(const QString &path, uid_t uid, gid_t gid) {
    // chown and chmod return 0 on success; on any other result the path is printed.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid, gid), 0) << path.toStdString();
}

void setMode(const QString &path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// A store as an earlier run left it, with the files given, all the unprivileged user's own.
void placeStore(const QString &documents, const QString &from, const QStringList &suffixes) {
    const QString folder = storeFolder(documents);
    ASSERT_TRUE(QDir().mkpath(folder));
    const Account user = unprivileged();
    // Both the documents folder and the store folder go to the user, so a refusal can only come
    // from what the case changes afterwards.
    giveTo(documents, user.uid, user.gid);
    giveTo(folder, user.uid, user.gid);
    for (const QString &suffix : suffixes) {
        const QString file = QDir(folder).filePath(Store::kFileName) + suffix;
        // from is the path of a source store file, and each suffix names a file beside it: an
        // empty suffix copies the store itself, "-wal" its log and "-shm" its index.
        ASSERT_TRUE(QFile::copy(from + suffix, file));
        giveTo(file, user.uid, user.gid);
        // 0644 gives the owner write rights; cases that need a read-only file narrow this
        // afterwards.
        setMode(file, 0644);
    }
}

TEST(StoreRights, AStoreThisUserCannotWriteIsRefusedAndLeftAsItIs) {
    const QString childFolder = qEnvironmentVariable(kFolderVariable);
    // This is the child branch; the variable is set only in the environment that runTestInChild
    // passes.
    if (!childFolder.isEmpty()) {
        openAsAnotherUser(childFolder, qEnvironmentVariable(kRefusalVariable));
        return;
    }
    if (geteuid() != 0) {
        GTEST_SKIP() << "making another user's files needs root";
    }
    // Stores an earlier run left: one closed (the file alone), one still open (with its log and index).
    QTemporaryDir scratch;
    const QString closedDocuments = scratch.filePath(QStringLiteral("closed"));
    // The temporary holder dies at the end of this statement, closing the store; the next
    // assertion checks that closing removed the log.
    putSchool(*openIn(closedDocuments));
    const QString closed = QDir(storeFolder(closedDocuments)).filePath(Store::kFileName);
    ASSERT_FALSE(QFile::exists(closed + QStringLiteral("-wal")));
    const QString runningDocuments = scratch.filePath(QStringLiteral("running"));
    // running stays alive until the test ends, so its -wal and -shm files still exist whenever a
    // case copies them.
    const auto running = openIn(runningDocuments);
    putSchool(*running);
    const QString open = QDir(storeFolder(runningDocuments)).filePath(Store::kFileName);
    const QStringList withLog{QString(), QStringLiteral("-wal"), QStringLiteral("-shm")};
    ASSERT_TRUE(QFile::exists(open + QStringLiteral("-shm")));

    struct Case {
        const char *what;
        // Refers to closed or open, both of which outlive the cases array.
        const QString &from;
        QStringList files;
        std::function<void(const QString &file)> change;
        QString refusal;
    };
    // Copies kFileName into a QString so the refusal texts can be built with +.
    const QString storeName = Store::kFileName;
    const Case cases[] = {
        {"a read-only store file",
         closed,
         {QString()},
         [](const QString &file) { setMode(file, 0444); },
         QStringLiteral("cannot write ") + storeName},
        {"a store file of another user",
         closed,
         {QString()},
         [](const QString &file) { giveTo(file, 0, 0); },
         QStringLiteral("cannot write ") + storeName},
        {"a log of another user", open, withLog,
         [](const QString &file) { giveTo(file + QStringLiteral("-wal"), 0, 0); },
         QStringLiteral("cannot write ") + storeName + QStringLiteral("-wal")},
        {"a read-only index", open, withLog, [](const QString &file) { setMode(file + QStringLiteral("-shm"), 0444); },
         QStringLiteral("cannot write ") + storeName + QStringLiteral("-shm")},
        {"a read-only folder",
         closed,
         {QString()},
         [](const QString &file) { setMode(QFileInfo(file).path(), 0555); },
         QStringLiteral("cannot write the folder")},
        {"the user's own store, closed", closed, {QString()}, [](const QString &) {}, QString()},
        {"the user's own store, left open", open, withLog, [](const QString &) {}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir documents;
        placeStore(documents.path(), c.from, c.files);
        const QString folder = storeFolder(documents.path());
        // The change receives the store file path; cases that touch the log, the index or the
        // folder derive their own path from it.
        c.change(QDir(folder).filePath(Store::kFileName));
        const testing_support::FolderSnapshot before(folder);

        EXPECT_EQ(
            store_test::runTestInChild(kThisTest, {QByteArray(kFolderVariable) + '=' + documents.path().toLocal8Bit(),
                                                   QByteArray(kRefusalVariable) + '=' + c.refusal.toUtf8()}),
            0);

        // Only a refused store is compared, because a store that opens takes a save, which changes
        // its files.
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(testing_support::FolderSnapshot(folder), before);
        }
    }
}

} // namespace
