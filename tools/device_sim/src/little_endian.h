#pragma once

#include <QByteArray>

namespace sim {

inline void appendLe16(QByteArray &bytes, quint16 value) {
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>(value >> 8));
}

inline void appendLe32(QByteArray &bytes, quint32 value) {
    appendLe16(bytes, static_cast<quint16>(value & 0xFFFF));
    appendLe16(bytes, static_cast<quint16>(value >> 16));
}

// The caller makes sure that two bytes exist at offset.
inline quint16 readLe16(const QByteArray &bytes, qsizetype offset) {
    return static_cast<quint16>(static_cast<quint8>(bytes.at(offset)) |
                                (static_cast<quint8>(bytes.at(offset + 1)) << 8));
}

// The caller makes sure that four bytes exist at offset.
inline quint32 readLe32(const QByteArray &bytes, qsizetype offset) {
    return readLe16(bytes, offset) | (quint32{readLe16(bytes, offset + 2)} << 16);
}

} // namespace sim
