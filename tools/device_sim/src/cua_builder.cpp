/*
 * Collects named entries in insertion order and turns them into a ZIP with libzip. The archive is
 * written to a file in a temporary directory and read back, because libzip is given a path here.
 * info() adds a small text entry. renameEntry() patches names in finished archive bytes, so tests
 * can get duplicate names that libzip would not write.
 */
#include "tools/device_sim/src/cua_builder.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <stdexcept>

namespace sim {

CuaBuilder &CuaBuilder::entry(const QString &name, const QByteArray &bytes) {
    entries_.append({name, bytes});
    return *this;
}

CuaBuilder &CuaBuilder::info(quint16 devTypeId) {
    // The type id is written as lower-case hex padded to four digits: 26 gives "DevTypeID=0x001a".
    return entry(QStringLiteral("update.info"),
                 "[update]\nDevTypeID=0x" + QByteArray::number(devTypeId, 16).rightJustified(4, '0') + "\n");
}

QByteArray CuaBuilder::build() const {
    // The temporary directory and the archive in it are removed when build returns, after readAll
    // has copied the bytes.
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.cua"));
    int error = 0;
    zip_t *archive = zip_open(qPrintable(path), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        throw std::runtime_error("cannot create a ZIP archive");
    }
    for (const auto &[name, bytes] : entries_) {
        // With a freep of 0, libzip does not own the buffer and reads it only at zip_close.
        // entries_ is alive until then.
        zip_source_t *source =
            zip_source_buffer(archive, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add a ZIP entry");
        }
    }
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the archive open, so zip_discard is still needed to free it.
        zip_discard(archive);
        throw std::runtime_error("cannot write the ZIP archive");
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read the ZIP archive back");
    }
    return file.readAll();
}

QString CuaBuilder::writeTo(const QString &path) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(build()) < 0) {
        throw std::runtime_error("cannot write the archive file");
    }
    return path;
}

QByteArray CuaBuilder::renameEntry(QByteArray zip, const QByteArray &from, const QByteArray &to) {
    if (from.size() != to.size()) {
        throw std::invalid_argument("entry names must have the same length");
    }
    // Every occurrence is replaced anywhere in the bytes, data included. Equal lengths keep all
    // offsets and name lengths in the headers valid.
    return zip.replace(from, to);
}

} // namespace sim
