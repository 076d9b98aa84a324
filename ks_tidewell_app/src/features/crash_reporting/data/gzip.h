#pragma once

#include <QByteArray>

namespace tidewell {

// One gzip member (header, deflate data, CRC-32 and length), as HTTP's "gzip" coding wants it.
// Qt's qCompress gives the zlib format instead, which gzip readers refuse.
QByteArray gzipCompress(const QByteArray &data);

} // namespace tidewell
