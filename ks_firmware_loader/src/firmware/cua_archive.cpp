#include "ks_firmware_loader/src/firmware/cua_archive.h"

#include "ks_firmware_loader/src/text/ecma_regex.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include <QFile>
#include <QStringDecoder>

#include <zip.h>

#include <memory>
#include <optional>

namespace ks {

namespace {

const QString kDevTypeIdPattern = QStringLiteral("DevTypeID=0[x, X]{1}([0-9, A-F, a-f]{4})");

struct ZipEntry {
    QString name;
    QByteArray bytes;
};

struct ZipCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

QString zipErrorText(zip_error_t &error) {
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QByteArray readEntry(zip_t *archive, zip_uint64_t index, const QString &name) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        throw Exception(QStringLiteral("Cua file is damaged: cannot read entry ") + name);
    }
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(archive, index, 0), &zip_fclose);
    QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
    if (!file || zip_fread(file.get(), bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
        throw Exception(QStringLiteral("Cua file is damaged: cannot read entry ") + name);
    }
    return bytes;
}

// The entries in archive order; no entries at all when the bytes hold no ZIP archive.
QList<ZipEntry> readEntries(const QByteArray &zipBytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source =
        zip_source_buffer_create(zipBytes.constData(), static_cast<zip_uint64_t>(zipBytes.size()), 0, &error);
    if (!source) {
        throw Exception(QStringLiteral("Cua file cannot be read: ") + zipErrorText(error));
    }
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        if (zip_error_code_zip(&error) == ZIP_ER_NOZIP) {
            zip_error_fini(&error);
            return {};
        }
        throw Exception(QStringLiteral("Cua file is damaged: ") + zipErrorText(error));
    }
    QList<ZipEntry> entries;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const QString name = QString::fromUtf8(zip_get_name(archive.get(), index, 0));
        entries.append(ZipEntry{name, readEntry(archive.get(), index, name)});
    }
    return entries;
}

std::optional<int> devTypeIdIn(const QByteArray &infoBytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(infoBytes);
    if (decoder.hasError()) {
        throw Exception(QStringLiteral("update.info is not UTF-8"));
    }
    const QRegularExpressionMatch match = EcmaRegex(kDevTypeIdPattern).match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool isHex = false;
    const int id = match.captured(1).toInt(&isHex, 16);
    if (!isHex || match.captured(1).contains(u',') || match.captured(1).contains(u' ')) {
        throw Exception(QStringLiteral("DevTypeID is not hexadecimal: ") + match.captured(1));
    }
    return id;
}

int devTypeId(const QList<ZipEntry> &entries) {
    for (const ZipEntry &entry : entries) {
        if (entry.name == CuaArchive::kInfoEntry) {
            if (const auto id = devTypeIdIn(entry.bytes)) {
                return *id;
            }
        }
    }
    throw Exception(QStringLiteral("Cua is missing DevTypeID"));
}

} // namespace

CuaArchive::CuaArchive(const QByteArray &zipBytes) {
    const QList<ZipEntry> entries = readEntries(zipBytes);
    info_.devTypeId = devTypeId(entries);
    for (int position = 0; position < entries.size(); ++position) {
        info_.index.insert(entries[position].name, position);
    }
    for (const ZipEntry &entry : entries) {
        if (entry.name != kInfoEntry) {
            addFwFile(entry.name, entry.bytes);
        }
    }
}

CuaArchive CuaArchive::fromFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Exception(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    }
    return CuaArchive(file.readAll());
}

} // namespace ks
