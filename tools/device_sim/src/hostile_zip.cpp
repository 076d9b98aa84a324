/*
 * Writes ZIP archives byte by byte. Each entry's local header and data go out in order, its
 * central-directory record is collected alongside, and the end-of-central-directory record closes
 * the archive. The compressed size and the CRC come from the bytes actually stored, while the
 * uncompressed size is whatever the caller claims. A zero bomb chains copies of one deflated MiB
 * of zeros, so a few KiB stand for many MiB. Offsets and counts are cast to 32 and 16 bits as they
 * are written.
 */
#include "tools/device_sim/src/hostile_zip.h"

#include "tools/device_sim/src/little_endian.h"

#include <zlib.h>

#include <stdexcept>

namespace sim {

namespace {

constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
constexpr quint32 kSizeInExtraField = 0xFFFFFFFF;
constexpr quint16 kZip64ExtraId = 0x0001;
constexpr quint16 kVersion = 20;
constexpr quint16 kZip64Version = 45;
constexpr quint16 kFirstDosDate = 0x0021;
constexpr qsizetype kMebibyte = 1024 * 1024;

// The low 32 bits come first, as everywhere in ZIP.
void appendLe64(QByteArray &bytes, quint64 value) {
    appendLe32(bytes, static_cast<quint32>(value & 0xFFFFFFFF));
    appendLe32(bytes, static_cast<quint32>(value >> 32));
}

// One MiB of zeros as a raw deflate segment that ends on a full flush, so copies of it chain.
QByteArray deflatedMebibyteOfZeros() {
    z_stream stream{};
    // Negative window bits give a raw deflate stream without a zlib header or trailer, which is
    // what ZIP method 8 stores.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    QByteArray zeros(kMebibyte, '\0');
    // One MiB of output is far more than a MiB of zeros compresses to, so a single deflate call is
    // expected to take all the input. If it does not, avail_in is left non-zero and the function
    // throws.
    QByteArray out(kMebibyte, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(zeros.data());
    stream.avail_in = static_cast<uInt>(zeros.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // A full flush byte-aligns the output and resets the history without a final block, so copies
    // of the segment can follow one another in one stream.
    const int result = deflate(&stream, Z_FULL_FLUSH);
    const qsizetype written = out.size() - qsizetype(stream.avail_out);
    deflateEnd(&stream);
    if (result != Z_OK || stream.avail_in != 0) {
        throw std::runtime_error("deflate failed");
    }
    return out.left(written);
}

quint32 crcOfZeros(int mebibytes) {
    const QByteArray zeros(kMebibyte, '\0');
    // crc32(0, nullptr, 0) gives the starting value, and feeding the same MiB n times equals the
    // CRC of n MiB of zeros.
    uLong crc = crc32(0, nullptr, 0);
    for (int i = 0; i < mebibytes; ++i) {
        crc = crc32(crc, reinterpret_cast<const Bytef *>(zeros.constData()), static_cast<uInt>(zeros.size()));
    }
    return static_cast<quint32>(crc);
}

} // namespace

HostileZip &HostileZip::stored(const QString &name, const QByteArray &bytes, quint64 claimedSize) {
    const auto crc = static_cast<quint32>(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(bytes.constData()), static_cast<uInt>(bytes.size())));
    entries_.append(Entry{name, kStored, bytes, crc, claimedSize});
    return *this;
}

HostileZip &HostileZip::zeroBomb(const QString &name, int mebibytes, quint64 claimedSize) {
    // An empty final block with fixed codes ends the stream.
    const QByteArray data = deflatedMebibyteOfZeros().repeated(mebibytes) + QByteArray("\x03\x00", 2);
    entries_.append(Entry{name, kDeflated, data, crcOfZeros(mebibytes), claimedSize});
    return *this;
}

QByteArray HostileZip::build() const {
    QByteArray zip;
    QByteArray directory;
    for (const Entry &entry : entries_) {
        // A claim of 0xFFFFFFFF or more cannot fit the 32-bit size fields. Both fields then hold
        // 0xFFFFFFFF, and the real values go in the ZIP64 extra field.
        const bool zip64 = entry.claimedSize >= kSizeInExtraField;
        const QByteArray name = entry.name.toUtf8();
        QByteArray extra;
        if (zip64) {
            appendLe16(extra, kZip64ExtraId);
            // The extra field's data is 16 bytes: the uncompressed (claimed) size, then the
            // compressed size, the order ZIP64 uses.
            appendLe16(extra, 16);
            appendLe64(extra, entry.claimedSize);
            appendLe64(extra, quint64(entry.data.size()));
        }
        // The local header's offset, which the central-directory record points back to.
        const quint32 offset = static_cast<quint32>(zip.size());
        // The fields both headers share, from "version needed" to the lengths of name and extra.
        QByteArray common;
        appendLe16(common, zip64 ? kZip64Version : kVersion);
        // Flags 0, then the method, a modification time of 0 and a fixed date.
        appendLe16(common, 0);
        appendLe16(common, entry.method);
        appendLe16(common, 0);
        appendLe16(common, kFirstDosDate);
        appendLe32(common, entry.crc);
        // The compressed size is the real data length, while the uncompressed size below is the
        // claimed one; that difference is the lie the archive tells.
        appendLe32(common, zip64 ? kSizeInExtraField : static_cast<quint32>(entry.data.size()));
        appendLe32(common, zip64 ? kSizeInExtraField : static_cast<quint32>(entry.claimedSize));
        appendLe16(common, static_cast<quint16>(name.size()));
        appendLe16(common, static_cast<quint16>(extra.size()));

        appendLe32(zip, 0x04034b50);
        zip += common + name + extra + entry.data;

        appendLe32(directory, 0x02014b50);
        // A central record has "version made by" ahead of the fields it shares with the local
        // header.
        appendLe16(directory, zip64 ? kZip64Version : kVersion);
        directory += common;
        // Comment length, starting disk, internal attributes and external attributes are all zero.
        appendLe16(directory, 0);
        appendLe16(directory, 0);
        appendLe16(directory, 0);
        appendLe32(directory, 0);
        appendLe32(directory, offset);
        directory += name + extra;
    }
    const quint32 directoryOffset = static_cast<quint32>(zip.size());
    zip += directory;
    // The end record: both disk numbers 0, the entry count twice, the directory's size and offset,
    // and no comment.
    appendLe32(zip, 0x06054b50);
    appendLe16(zip, 0);
    appendLe16(zip, 0);
    appendLe16(zip, static_cast<quint16>(entries_.size()));
    appendLe16(zip, static_cast<quint16>(entries_.size()));
    appendLe32(zip, static_cast<quint32>(directory.size()));
    appendLe32(zip, directoryOffset);
    appendLe16(zip, 0);
    return zip;
}

} // namespace sim
