/*
 * Compresses a whole buffer into one gzip member in a single deflate call.
 */
#include "ks_tidewell_app/src/features/crash_reporting/data/gzip.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <zlib.h>

namespace tidewell {

namespace {
// 15 window bits, plus 16 for the gzip wrapper instead of zlib's.
constexpr int kGzipWindowBits = 15 + 16;
// Memory level 8 is zlib's default.
constexpr int kMemoryLevel = 8;
} // namespace

QByteArray gzipCompress(const QByteArray &data) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw ks::StateError(QStringLiteral("gzip: cannot start deflate"));
    }
    // deflateBound gives the most output the input can need. One Z_FINISH call therefore has room
    // and should end with Z_STREAM_END. Even an empty input still yields a header and trailer.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const auto written = static_cast<qsizetype>(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw ks::StateError(QStringLiteral("gzip: deflate did not finish"));
    }
    // Cuts the buffer down to the bytes actually written.
    out.truncate(written);
    return out;
}

} // namespace tidewell
