#pragma once

#include "ks_firmware_loader/src/bootloader/cmd_id.h"
#include "ks_firmware_loader/src/bootloader/return_code.h"

#include <QByteArray>
#include <QtGlobal>

namespace ks {

// The bytes of one bootloader frame before link framing: header, data and CRC-16.
class DataFrame {
public:
    DataFrame(QByteArray header, QByteArray data, quint16 crc);

    // The bytes of a received response; throws RangeError for fewer than 4 bytes.
    static DataFrame fromByteList(const QByteArray &bytes);

    const QByteArray &header() const { return header_; }
    const QByteArray &data() const { return data_; }
    quint16 crc() const { return crc_; }

    // Header and data, then the CRC low byte first unless noCrc.
    QByteArray toByteList(bool noCrc = false) const;

    bool operator==(const DataFrame &other) const = default;

private:
    QByteArray header_;
    QByteArray data_;
    quint16 crc_;
};

// A request: SID little-endian and the command code, with the CRC computed over header and data.
class CmdFrame : public DataFrame {
public:
    CmdFrame(quint16 sid, CmdID cmd, QByteArray data);

    // Throws StateError "No element" if the header holds no known command.
    CmdID cmd() const;

private:
    CmdFrame(QByteArray header, QByteArray data);
};

// A response as received: the command echoed and the status, with the CRC as it came.
class ResponseFrame : public DataFrame {
public:
    // The received bytes after unframing; throws RangeError for fewer than 4 bytes.
    explicit ResponseFrame(const QByteArray &bytes);

    // Both throw StateError "No element" for a code outside their table.
    CmdID cmd() const;
    ReturnCode status() const;
};

} // namespace ks
