#pragma once

#include <QByteArray>

#include <optional>

namespace sim {

// Firmware files for update tests: whole 24-byte records, then the 10-byte trailer
// [start LE32, end LE32, CRC-16/XMODEM of the record bytes LE16].
class FirmwareImageBuilder {
public:
    static constexpr quint32 defaultStart = 0x00001000;

    // Records filled with a pattern that holds every byte value, the framing bytes among them.
    FirmwareImageBuilder &records(int count);
    // Padded with 0xFF to whole records.
    FirmwareImageBuilder &payload(const QByteArray &bytes);
    FirmwareImageBuilder &start(quint32 start);
    // Default: start plus the record bytes.
    FirmwareImageBuilder &end(quint32 end);
    // Marks the records with the version the device reports once it runs them; call after
    // records() or payload().
    FirmwareImageBuilder &version(const QByteArray &version);
    // Writes a CRC that the programmed records do not have.
    FirmwareImageBuilder &wrongCrc(bool wrong = true);

    const QByteArray &recordBytes() const { return records_; }
    // The CRC of the record bytes, which a correctly programmed device reports.
    quint16 recordCrc() const;
    QByteArray trailer() const;
    QByteArray build() const { return records_ + trailer(); }

private:
    QByteArray records_;
    quint32 start_ = defaultStart;
    std::optional<quint32> end_;
    bool wrongCrc_ = false;
};

} // namespace sim
