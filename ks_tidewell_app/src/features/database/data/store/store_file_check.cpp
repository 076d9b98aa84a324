/*
 * Decides whether an existing store file can be trusted by checking a copy. It copies the file and
 * any write-ahead log or journal beside it into a temporary folder, then opens the copy with no
 * busy wait. Three checks run in order: SQLite's integrity check, the schema's own check, and the
 * stored records check. Each failure throws StoreException. The connection is destroyed before the
 * temporary folder, which QTemporaryDir removes with the copy.
 */
#include "ks_tidewell_app/src/features/database/data/store/store_file_check.h"

#include "ks_tidewell_app/src/features/database/data/store/sqlite_connection.h"
#include "ks_tidewell_app/src/features/database/data/store/store_exception.h"
#include "ks_tidewell_app/src/features/database/data/store/stored_records_check.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

namespace tidewell {

namespace {

// SQLite finds the log and the journal beside the database by these names.
const QStringList kSiblingSuffixes{QString(), QStringLiteral("-wal"), QStringLiteral("-journal")};
const QString kCopyName = QStringLiteral("checked.sqlite3");
const QByteArray kIntegrityCheckPassed = QByteArrayLiteral("ok");
// Enough to tell what is wrong; the check also ends sooner on a badly damaged file.
const QByteArray kIntegrityCheck = QByteArrayLiteral("PRAGMA integrity_check(5)");

void copyForCheck(const QString &path, const QString &copy) {
    for (const QString &suffix : kSiblingSuffixes) {
        QFile original(path + suffix);
        // A sibling that does not exist is skipped, so a file with no log or journal is copied
        // alone.
        if (!original.exists()) {
            continue;
        }
        if (!original.copy(copy + suffix)) {
            throw StoreException(QStringLiteral("the file cannot be checked: ") + original.errorString());
        }
    }
}

void integrityCheck(SqliteConnection &connection) {
    QByteArrayList problems;
    try {
        connection.statement(kIntegrityCheck)
            .forEachRow({}, [&problems](const RowReader &row) { problems.append(row.bytes(0)); });
    } catch (const StoreException &error) {
        throw StoreException(QStringLiteral("the file is damaged: ") + error.message());
    }
    // A passing check gives exactly one row, "ok". Any other result counts as damage: problem rows
    // (at most 5, joined with "; ") or no rows at all.
    if (problems != QByteArrayList{kIntegrityCheckPassed}) {
        throw StoreException(QStringLiteral("the file is damaged: ") + QString::fromUtf8(problems.join("; ")));
    }
}

} // namespace

void StoreFileCheck::verify(const QString &path, const StoreSchema &schema, const RecordReaders &readers) {
    // A missing file passes, because a new store will be made there.
    if (!QFileInfo::exists(path)) {
        return;
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        throw StoreException(QStringLiteral("the file cannot be checked: ") + folder.errorString());
    }
    const QString copy = folder.filePath(kCopyName);
    copyForCheck(path, copy);
    // No busy wait is needed, since no other connection uses the private copy.
    SqliteConnection connection(copy, std::chrono::milliseconds(0));
    integrityCheck(connection);
    schema.check(connection);
    StoredRecordsCheck::verify(connection, schema, readers);
}

} // namespace tidewell
