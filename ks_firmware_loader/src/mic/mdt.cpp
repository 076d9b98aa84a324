/*
 * Encodes and decodes single microphone frame fields. A table indexed by the enum gives each
 * type's text name, its wire name for error messages and its fixed size, or -1 for variable
 * length. toBytes checks the variant alternative and the integer range before writing
 * little-endian bytes. fromBytes checks the length first, then reads the value back and widens
 * every integer to qint64.
 */
#include "ks_firmware_loader/src/mic/mdt.h"

#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/text/latin1.h"

#include <array>
#include <limits>

namespace ks {

namespace {

constexpr qint64 kInt32Min = std::numeric_limits<qint32>::min();
constexpr qint64 kInt32Max = std::numeric_limits<qint32>::max();
constexpr qint64 kUint32Max = std::numeric_limits<quint32>::max();

struct MdtEntry {
    const char *name;
    const char *wireName;
    int size;
};

// uint16 and uint32 share one wire name in the error messages.
constexpr std::array<MdtEntry, 7> kMdts{{
    {"bool", "MDT_BOOL", 1},
    {"byte", "MDT_BYTE", 1},
    {"bytes", "MDT_BYTES", -1},
    {"string", "MDT_STRING", -1},
    {"uint16", "MDT_UINT[16|32]", 2},
    {"int32", "MDT_INT32", 4},
    {"uint32", "MDT_UINT[16|32]", 4},
}};

// Indexes by enum value, so kMdts must list the types in the enum's order.
const MdtEntry &entry(MDT type) { return kMdts[static_cast<std::size_t>(type)]; }

// Gives messages such as "Invalid data type for MDT_BOOL"; the messages for uint16 and uint32 read
// alike.
[[noreturn]] void fail(const char *what, MDT type) {
    throw ArgumentError(QStringLiteral("%1 for %2").arg(QLatin1String(what), QLatin1String(entry(type).wireName)));
}

template <typename T>
const T &expect(MDT type, const MdtValue &value) {
    const T *held = std::get_if<T>(&value);
    if (!held) {
        fail("Invalid data type", type);
    }
    return *held;
}

qint64 checkedInteger(MDT type, const MdtValue &value, qint64 min, qint64 max) {
    const qint64 v = expect<qint64>(type, value);
    if (v < min || v > max) {
        fail("Invalid value range", type);
    }
    return v;
}

// Takes the low size bytes, lowest first: 0x1234 in 2 bytes gives 34 12, and -1 in 4 bytes gives
// FF FF FF FF.
QByteArray littleEndian(qint64 value, int size) {
    QByteArray out;
    for (int i = 0; i < size; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    return out;
}

quint64 fromLittleEndian(const QByteArray &bytes) {
    quint64 v = 0;
    // Reads from the last byte down, shifting left each time: 34 12 gives 0x1234.
    for (qsizetype i = bytes.size() - 1; i >= 0; --i) {
        v = v << 8 | static_cast<quint8>(bytes.at(i));
    }
    return v;
}

// A NUL inside would end the field early on the other side.
QByteArray encodeString(const QString &text) {
    if (!latin1::isLatin1(text) || text.contains(QChar(u'\0'))) {
        fail("Invalid value range", MDT::string);
    }
    return latin1::encode(text) + '\0';
}

void checkLength(MDT type, const QByteArray &bytes) {
    // Variable-length types need at least one byte, and fixed ones need exactly their size.
    const bool fits = size(type) < 0 ? !bytes.isEmpty() : bytes.size() == size(type);
    if (!fits) {
        fail("Invalid data length", type);
    }
}

QString decodeString(const QByteArray &bytes) {
    // checkLength has already refused an empty array, so back() has a byte to read; "ab\0" decodes
    // to "ab".
    if (bytes.back() != '\0') {
        throw ArgumentError(QStringLiteral("Missing null terminator for MDT_STRING"));
    }
    return QString::fromLatin1(bytes.first(bytes.size() - 1));
}

} // namespace

int size(MDT type) { return entry(type).size; }

QString toString(MDT type) { return QStringLiteral("MDT.") + QLatin1String(entry(type).name); }

QByteArray MDTExtension::toBytes(MDT type, const MdtValue &value) {
    switch (type) {
    case MDT::bool_: return QByteArray(1, expect<bool>(type, value) ? '\1' : '\0');
    case MDT::byte: return littleEndian(checkedInteger(type, value, 0, 0xFF), 1);
    case MDT::bytes: return expect<QByteArray>(type, value);
    case MDT::string: return encodeString(expect<QString>(type, value));
    case MDT::uint16: return littleEndian(checkedInteger(type, value, 0, 0xFFFF), 2);
    case MDT::int32: return littleEndian(checkedInteger(type, value, kInt32Min, kInt32Max), 4);
    case MDT::uint32: return littleEndian(checkedInteger(type, value, 0, kUint32Max), 4);
    }
    Q_UNREACHABLE();
}

MdtValue MDTExtension::fromBytes(MDT type, const QByteArray &bytes) {
    checkLength(type, bytes);
    switch (type) {
    // Only 1 is true; any other byte, 2 included, decodes as false.
    case MDT::bool_: return bytes.at(0) == 1;
    case MDT::bytes: return bytes;
    case MDT::string: return decodeString(bytes);
    // Sign-extends through qint32: FF FF FF FF reads as -1, where uint32 would give 4294967295.
    case MDT::int32: return static_cast<qint64>(static_cast<qint32>(fromLittleEndian(bytes)));
    case MDT::byte:
    case MDT::uint16:
    case MDT::uint32: return static_cast<qint64>(fromLittleEndian(bytes));
    }
    Q_UNREACHABLE();
}

} // namespace ks
