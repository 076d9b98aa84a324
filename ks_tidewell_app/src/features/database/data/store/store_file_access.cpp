/*
 * Checks from access rights alone that the effective user can write the store's folder and each
 * store file that exists, without opening or making anything.
 */
#include "ks_tidewell_app/src/features/database/data/store/store_file_access.h"

#include "ks_tidewell_app/src/features/database/data/store/store_exception.h"
#include "ks_tidewell_app/src/features/database/data/store/store_file_names.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace tidewell {

namespace {

// With the effective user's rights, as the open would have them; a read-only mount fails too.
bool mayWrite(const QString &path, int rights) {
    // AT_EACCESS makes the check use the effective user and group ids instead of the real ones.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), rights, AT_EACCESS) == 0;
}

bool exists(const QString &path) {
    // Any error other than ENOENT counts as present, for example EACCES on a parent folder. The
    // write check then runs on that file and fails.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), F_OK, AT_EACCESS) == 0 || errno != ENOENT;
}

} // namespace

void StoreFileAccess::verifyWritable(const QString &directory, const QString &path) {
    // Making the log and index files needs both write and search rights on the folder.
    if (!mayWrite(directory, W_OK | X_OK)) {
        throw StoreException(QStringLiteral("this user cannot write the folder"));
    }
    for (const QString &file : storeFileNames(path)) {
        if (exists(file) && !mayWrite(file, R_OK | W_OK)) {
            throw StoreException(QStringLiteral("this user cannot write %1").arg(QFileInfo(file).fileName()));
        }
    }
}

} // namespace tidewell
