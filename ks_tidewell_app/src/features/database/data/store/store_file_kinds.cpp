/*
 * Checks that each store file name that exists refers to a regular file once links are followed. A
 * folder, device or pipe in its place fails with StoreException naming the file.
 */
#include "ks_tidewell_app/src/features/database/data/store/store_file_kinds.h"

#include "ks_tidewell_app/src/features/database/data/store/store_exception.h"
#include "ks_tidewell_app/src/features/database/data/store/store_file_names.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace tidewell {

namespace {

// Follows links, so a link is judged by what it points at; a missing file is fine.
void verifyOne(const QString &file) {
    const QString name = QFileInfo(file).fileName();
    struct stat info {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0) {
        // errno is saved at once, before building the message, because later calls could change
        // it.
        const int error = errno;
        if (error == ENOENT) {
            return;
        }
        // Any stat failure other than a missing file throws with the system's message, for example
        // a link loop or no right to search a folder on the path.
        throw StoreException(
            QStringLiteral("%1 cannot be looked at: %2").arg(name, QString::fromLocal8Bit(std::strerror(error))));
    }
    if (!S_ISREG(info.st_mode)) {
        throw StoreException(QStringLiteral("%1 is not a regular file").arg(name));
    }
}

} // namespace

void StoreFileKinds::verifyRegular(const QString &path) {
    for (const QString &file : storeFileNames(path)) {
        verifyOne(file);
    }
}

} // namespace tidewell
