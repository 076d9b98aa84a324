/*
 * Builds firmware files in two parts. records() or payload() sets the record bytes and replaces
 * any earlier ones. version() then overwrites their start with a marker. start, end and the CRC
 * fault shape the trailer, which trailer() and build() compute from the state at the time of the
 * call.
 */
#include "tools/device_sim/src/firmware_image_builder.h"

#include "tools/device_sim/src/bootloader_codes.h"
#include "tools/device_sim/src/bootloader_crc.h"
#include "tools/device_sim/src/firmware_version_marker.h"
#include "tools/device_sim/src/little_endian.h"

namespace sim {

namespace {

// Odd, so that consecutive bytes run through all 256 values.
constexpr int patternStep = 37;
constexpr quint16 crcCorruption = 0xA5A5;

} // namespace

FirmwareImageBuilder &FirmwareImageBuilder::records(int count) {
    records_.resize(qsizetype{count} * firmwareRecordSize);
    for (qsizetype i = 0; i < records_.size(); ++i) {
        // Byte i is (i * 37) mod 256: 0, 37, 74, and so on. Because 37 is odd, any 256 consecutive
        // bytes hold every value once.
        records_[i] = static_cast<char>((i * patternStep) & 0xFF);
    }
    return *this;
}

FirmwareImageBuilder &FirmwareImageBuilder::payload(const QByteArray &bytes) {
    // With 24-byte records a 50-byte payload gets (24 - 50 % 24) % 24 = 22 bytes of 0xFF, making
    // 72. A 48-byte payload gets (24 - 0) % 24 = 0.
    const qsizetype padding = (firmwareRecordSize - bytes.size() % firmwareRecordSize) % firmwareRecordSize;
    records_ = bytes + QByteArray(padding, '\xFF');
    return *this;
}

FirmwareImageBuilder &FirmwareImageBuilder::version(const QByteArray &version) {
    const QByteArray marker = FirmwareVersionMarker::encode(version);
    if (marker.size() > records_.size()) {
        // Grows the records so the marker fits. A 12-byte marker over no records adds (12 - 0) /
        // 24 + 1 = 1 record of 0xFF.
        records_.append(
            QByteArray(firmwareRecordSize * ((marker.size() - records_.size()) / firmwareRecordSize + 1), '\xFF'));
    }
    records_.replace(0, marker.size(), marker);
    return *this;
}

FirmwareImageBuilder &FirmwareImageBuilder::start(quint32 start) {
    start_ = start;
    return *this;
}

FirmwareImageBuilder &FirmwareImageBuilder::end(quint32 end) {
    end_ = end;
    return *this;
}

FirmwareImageBuilder &FirmwareImageBuilder::wrongCrc(bool wrong) {
    wrongCrc_ = wrong;
    return *this;
}

quint16 FirmwareImageBuilder::recordCrc() const { return bootloaderCrc16(records_); }

QByteArray FirmwareImageBuilder::trailer() const {
    QByteArray bytes;
    appendLe32(bytes, start_);
    // Without end(), the end is start plus the record bytes: 0x1000 + 48 gives 0x1030. The sum
    // wraps at 2^32.
    appendLe32(bytes, end_.value_or(start_ + static_cast<quint32>(records_.size())));
    // XOR with a non-zero constant always yields a value that differs from the real CRC.
    appendLe16(bytes, wrongCrc_ ? static_cast<quint16>(recordCrc() ^ crcCorruption) : recordCrc());
    return bytes;
}

} // namespace sim
