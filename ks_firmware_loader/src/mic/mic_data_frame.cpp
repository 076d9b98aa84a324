/*
 * Converts between a MicDataFrame and its unframed bytes: one command-code byte, then each field
 * of payload(cmd) in order. Encoding checks the value count and joins the output of
 * MDTExtension::toBytes for each field. Decoding walks the payload types, and fieldLength decides
 * how many bytes each field takes from what is left.
 */
#include "ks_firmware_loader/src/mic/mic_data_frame.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace ks {

namespace {

// How many bytes the next field takes from the front of rest; previous is the value decoded just
// before, which gives the count of a bytes field.
qsizetype fieldLength(MDT type, const QByteArray &rest, const MdtValue *previous) {
    qsizetype length = size(type);
    if (type == MDT::string) {
        const qsizetype terminator = rest.indexOf('\0');
        // A string runs up to and including its NUL, which is counted. With no NUL, the field
        // takes no bytes.
        length = terminator < 0 ? 0 : terminator + 1;
    } else if (type == MDT::bytes) {
        const qint64 *count = previous ? std::get_if<qint64>(previous) : nullptr;
        if (!count) {
            throw StateError(QStringLiteral("A bytes field needs an integer count before it"));
        }
        // The data indication sends seq, then length, then bytes, so the decoded length gives the
        // size of the bytes field.
        length = *count;
    }
    if (length < 0 || length > rest.size()) {
        // For example, a count of 300 with 10 bytes left throws "Field of 300 bytes, 10 left".
        throw RangeError(QStringLiteral("Field of %1 bytes, %2 left").arg(length).arg(rest.size()));
    }
    return length;
}

size_t hashValue(const MdtValue &value, size_t seed) {
    return std::visit([seed](const auto &v) { return ::qHash(v, seed); }, value);
}

} // namespace

MicDataFrame::MicDataFrame(MicCmd cmd, QList<MdtValue> data) : cmd_(cmd), data_(std::move(data)) {}

QByteArray MicDataFrame::toBytes() const {
    const std::span<const MDT> types = payload(cmd_);
    if (static_cast<std::size_t>(data_.size()) != types.size()) {
        throw MicDataException(QStringLiteral("Invalid data length for ") + toString(cmd_));
    }
    QByteArray bytes(1, static_cast<char>(code(cmd_)));
    for (std::size_t i = 0; i < types.size(); ++i) {
        bytes += MDTExtension::toBytes(types[i], data_[static_cast<qsizetype>(i)]);
    }
    return bytes;
}

MicDataFrame MicDataFrame::fromBytes(const QByteArray &message) {
    if (message.isEmpty()) {
        throw RangeError(QStringLiteral("Empty message"));
    }
    // The byte goes through quint8 so that codes from 128 up are not read as negative.
    const MicCmd cmd = micCmdFromCode(static_cast<quint8>(message.front()));
    QList<MdtValue> data;
    QByteArray rest = message.sliced(1);
    for (const MDT type : payload(cmd)) {
        const qsizetype length = fieldLength(type, rest, data.isEmpty() ? nullptr : &data.back());
        data.append(MDTExtension::fromBytes(type, rest.first(length)));
        rest.remove(0, length);
    }
    return MicDataFrame(cmd, std::move(data));
}

size_t qHash(const MicDataFrame &frame, size_t seed) {
    size_t h = ::qHash(code(frame.cmd()), seed);
    for (const MdtValue &value : frame.data()) {
        // The variant index is mixed in so that values of different field types hash apart.
        h = qHashMulti(seed, h, value.index(), hashValue(value, seed));
    }
    return h;
}

} // namespace ks
