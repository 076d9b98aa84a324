/*
 * Builds and parses bootloader frames before link framing. A request gets a three-byte header of
 * SID and command code, plus a CRC-16 over header and data. A response's unframed bytes are split
 * into a two-byte header, the data and the trailing CRC as received. Header byte positions decide
 * what cmd and status read.
 */
#include "ks_firmware_loader/src/bootloader/data_frame.h"

#include "ks_firmware_loader/src/checksum/crc.h"
#include "ks_firmware_loader/src/async/exceptions.h"

namespace ks {

namespace {

constexpr qsizetype kResponseHeaderSize = 2;
constexpr qsizetype kCrcSize = 2;

constexpr qsizetype kRequestHeaderSize = 3;

// The SID goes low byte first, so SID 0x1234 with eraseFlash gives the header 34 12 10.
QByteArray requestHeader(quint16 sid, CmdID cmd) {
    QByteArray header(kRequestHeaderSize, Qt::Uninitialized);
    header[0] = static_cast<char>(sid & 0xFF);
    header[1] = static_cast<char>(sid >> 8);
    header[2] = static_cast<char>(code(cmd));
    return header;
}

// Chains the header's CRC into the pass over the data, covering both in order without first
// joining them.
quint16 requestCrc(const QByteArray &header, const QByteArray &data) {
    const Crc16 crc;
    return crc.continueOver(crc.calculate(header), data);
}

} // namespace

DataFrame::DataFrame(QByteArray header, QByteArray data, quint16 crc)
    : header_(std::move(header)), data_(std::move(data)), crc_(crc) {}

DataFrame DataFrame::fromByteList(const QByteArray &bytes) {
    if (bytes.size() < kResponseHeaderSize + kCrcSize) {
        throw RangeError(QStringLiteral("A response needs at least 4 bytes, got %1").arg(bytes.size()));
    }
    // E.g. 7 bytes leave 3 data bytes between the 2-byte header and the 2-byte CRC, and exactly 4
    // bytes give empty data.
    const qsizetype dataSize = bytes.size() - kResponseHeaderSize - kCrcSize;
    const auto low = static_cast<quint8>(bytes.at(bytes.size() - 2));
    const auto high = static_cast<quint8>(bytes.at(bytes.size() - 1));
    return DataFrame(bytes.first(kResponseHeaderSize), bytes.sliced(kResponseHeaderSize, dataSize),
                     static_cast<quint16>(high << 8 | low));
}

QByteArray DataFrame::toByteList(bool noCrc) const {
    QByteArray bytes;
    bytes.reserve(header_.size() + data_.size() + kCrcSize);
    bytes.append(header_).append(data_);
    if (!noCrc) {
        bytes.append(static_cast<char>(crc_ & 0xFF));
        bytes.append(static_cast<char>(crc_ >> 8));
    }
    return bytes;
}

CmdFrame::CmdFrame(quint16 sid, CmdID cmd, QByteArray data) : CmdFrame(requestHeader(sid, cmd), std::move(data)) {}

CmdFrame::CmdFrame(QByteArray header, QByteArray data) : DataFrame(header, data, requestCrc(header, data)) {}

// A request's command sits at header byte 2, after the SID; a response echoes it at byte 0, with
// the status at byte 1.
CmdID CmdFrame::cmd() const { return cmdIdFromCode(static_cast<quint8>(header().at(2))); }

ResponseFrame::ResponseFrame(const QByteArray &bytes) : DataFrame(fromByteList(bytes)) {}

CmdID ResponseFrame::cmd() const { return cmdIdFromCode(static_cast<quint8>(header().at(0))); }

ReturnCode ResponseFrame::status() const { return returnCodeFromCode(static_cast<quint8>(header().at(1))); }

} // namespace ks
