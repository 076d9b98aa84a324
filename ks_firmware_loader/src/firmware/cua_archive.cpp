/*
 * Turns the bytes of a cua file into a CuaArchive. libzip opens the bytes from memory. Each
 * entry's claimed size is checked against the per-entry cap and the running total before any entry
 * is inflated. Each entry is then streamed into memory and must match its claim. From the entries,
 * in archive order, the constructor takes the device type from update.info, an index of positions
 * by name, and every other entry as a firmware file.
 */
#include "ks_firmware_loader/src/firmware/cua_archive.h"

#include "ks_firmware_loader/src/text/ecma_regex.h"
#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/files/regular_file_reader.h"

#include <QStringDecoder>

#include <zip.h>

#include <memory>
#include <new>
#include <optional>

namespace ks {

namespace {

// The capture class also admits commas and spaces, so devTypeIdIn refuses such captures after
// matching.
const QString kDevTypeIdPattern = QStringLiteral("DevTypeID=0[x, X]{1}([0-9, A-F, a-f]{4})");

struct ZipEntry {
    QString name;
    QByteArray bytes;
};

struct ZipCloser {
    // Discards rather than closes, so nothing is ever written back to the read-only in-memory
    // source.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

// The message is copied into a QString before zip_error_fini releases the error's storage.
QString zipErrorText(zip_error_t &error) {
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

Exception damaged(const QString &name) {
    return Exception(QStringLiteral("Cua file is damaged: cannot read entry ") + name);
}

Exception tooLarge(const QString &what) { return Exception(QStringLiteral("Cua file is too large: ") + what); }

// What the directory says the entry holds once inflated, refused above the entry cap.
qint64 claimedSize(zip_t *archive, zip_uint64_t index, const QString &name) {
    // An entry whose stat lacks a size is treated as damaged, since nothing could bound its read.
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        throw damaged(name);
    }
    if (stat.size > zip_uint64_t(CuaArchive::kMaxEntryBytes)) {
        throw tooLarge(QStringLiteral("entry %1 claims %2 bytes, more than %3")
                           .arg(name)
                           .arg(stat.size)
                           .arg(CuaArchive::kMaxEntryBytes));
    }
    return qint64(stat.size);
}

// Streams the entry, so an entry that inflates to more than it claims is stopped one chunk past
// its claim; reading to the end lets libzip check the CRC.
QByteArray readEntry(zip_t *archive, zip_uint64_t index, const QString &name, qint64 claimed) {
    // zip_fclose runs on every way out, including the throws inside the loop.
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(archive, index, 0), &zip_fclose);
    if (!file) {
        throw damaged(name);
    }
    QByteArray bytes;
    bytes.reserve(claimed);
    QByteArray chunk(kFileReadChunkBytes, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), chunk.data(), zip_uint64_t(chunk.size()));
        // Checked before appending, so bytes never grows past the claim. A stream that would
        // exceed it fails on the first chunk that does.
        if (got < 0 || bytes.size() + got > claimed) {
            throw damaged(name);
        }
        if (got == 0) {
            break;
        }
        bytes.append(chunk.constData(), got);
    }
    // An entry that inflates to less than it claims is damaged too.
    if (bytes.size() != claimed) {
        throw damaged(name);
    }
    return bytes;
}

QList<ZipEntry> readEntries(zip_t *archive) {
    // Two passes: every claim is summed and capped before the first entry is inflated. For
    // example, five entries of 60 MiB each pass the 64 MiB entry cap, but the running total
    // reaches 300 MiB at the fifth, above 256 MiB, so nothing is read.
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    QList<QString> names;
    QList<qint64> sizes;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        names.append(QString::fromUtf8(zip_get_name(archive, index, 0)));
        sizes.append(claimedSize(archive, index, names.last()));
        total += sizes.last();
        if (total > CuaArchive::kMaxTotalBytes) {
            throw tooLarge(QStringLiteral("its entries hold more than %1 bytes").arg(CuaArchive::kMaxTotalBytes));
        }
    }
    QList<ZipEntry> entries;
    for (zip_int64_t i = 0; i < count; ++i) {
        entries.append(ZipEntry{names[i], readEntry(archive, static_cast<zip_uint64_t>(i), names[i], sizes[i])});
    }
    return entries;
}

// The entries in archive order; no entries at all when the bytes hold no ZIP archive.
QList<ZipEntry> decodeZip(const QByteArray &zipBytes) {
    // The source only borrows zipBytes, which must outlive the archive; here it outlives this
    // whole call.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source =
        zip_source_buffer_create(zipBytes.constData(), static_cast<zip_uint64_t>(zipBytes.size()), 0, &error);
    if (!source) {
        throw Exception(QStringLiteral("Cua file cannot be read: ") + zipErrorText(error));
    }
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        // A failed open leaves the source with the caller, so it is freed here. On success the
        // archive owns it.
        zip_source_free(source);
        // Bytes that are no ZIP at all yield no entries, so the constructor ends in "Cua is
        // missing DevTypeID".
        if (zip_error_code_zip(&error) == ZIP_ER_NOZIP) {
            zip_error_fini(&error);
            return {};
        }
        throw Exception(QStringLiteral("Cua file is damaged: ") + zipErrorText(error));
    }
    try {
        return readEntries(archive.get());
    } catch (const std::bad_alloc &) {
        throw Exception(QStringLiteral("Cua file cannot be read: out of memory"));
    }
}

std::optional<int> devTypeIdIn(const QByteArray &infoBytes) {
    // Any byte sequence that is not valid UTF-8 fails the whole archive; it is not skipped.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(infoBytes);
    if (decoder.hasError()) {
        throw CuaFormatException(QStringLiteral("update.info is not UTF-8"));
    }
    const QRegularExpressionMatch match = EcmaRegex(kDevTypeIdPattern).match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool isHex = false;
    // Base 16 on the four captured digits: "DevTypeID=0x1A2B" gives 0x1A2B, that is 6699.
    const int id = match.captured(1).toInt(&isHex, 16);
    if (!isHex || match.captured(1).contains(u',') || match.captured(1).contains(u' ')) {
        throw CuaFormatException(QStringLiteral("DevTypeID is not hexadecimal: ") + match.captured(1));
    }
    return id;
}

int devTypeId(const QList<ZipEntry> &entries) {
    // The first update.info entry holding a DevTypeID wins; one without it lets the search go on.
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
    const QList<ZipEntry> entries = decodeZip(zipBytes);
    // Read before anything else, so an archive without a device type fails before any firmware is
    // kept.
    info_.devTypeId = devTypeId(entries);
    for (int position = 0; position < entries.size(); ++position) {
        info_.index.insert(entries[position].name, position);
    }
    for (const ZipEntry &entry : entries) {
        // The info entry is indexed by position above but never kept as firmware.
        if (entry.name != kInfoEntry) {
            addFwFile(entry.name, entry.bytes);
        }
    }
}

CuaArchive CuaArchive::fromFile(const QString &path) {
    // The file cap equals the total-entry cap.
    const RegularFileLimits limits{QStringLiteral("Cua file"), kMaxTotalBytes};
    return CuaArchive(readRegularFile(path, limits));
}

} // namespace ks
