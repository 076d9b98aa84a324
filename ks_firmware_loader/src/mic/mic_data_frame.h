#pragma once

#include "ks_firmware_loader/src/mic/mdt.h"
#include "ks_firmware_loader/src/mic/mic_cmd.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>

#include <functional>

namespace ks {

// One microphone message: a command and its field values in payload order.
class MicDataFrame {
public:
    MicDataFrame(MicCmd cmd, QList<MdtValue> data);

    MicCmd cmd() const { return cmd_; }
    const QList<MdtValue> &data() const { return data_; }

    // Code and fields without checksum or framing; throws MicDataException when the value count
    // differs from the payload, ArgumentError for a value that does not fit its field.
    QByteArray toBytes() const;

    // Throws StateError "No element" for an unknown code, RangeError for a message too short for
    // its fields, ArgumentError for a field that does not decode. Trailing bytes are ignored.
    static MicDataFrame fromBytes(const QByteArray &message);

    bool operator==(const MicDataFrame &other) const = default;

private:
    MicCmd cmd_;
    QList<MdtValue> data_;
};

size_t qHash(const MicDataFrame &frame, size_t seed = 0);

} // namespace ks

template <>
struct std::hash<ks::MicDataFrame> {
    size_t operator()(const ks::MicDataFrame &frame) const { return ks::qHash(frame); }
};
