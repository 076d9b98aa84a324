#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <variant>

namespace ks {

// One field value of a microphone frame: a flag, an integer, a text (one byte per character) or bytes.
using MdtValue = std::variant<bool, qint64, QString, QByteArray>;

// The field types of microphone frames; `bool` is a keyword, hence `bool_` (text form "MDT.bool").
enum class MDT {
    bool_,
    byte,
    bytes,
    string,
    uint16,
    int32,
    uint32,
};

// Size in bytes, or -1 for the variable-length types.
int size(MDT type);
QString toString(MDT type);

// Little-endian encoding of one field; every failure is an ArgumentError naming the type.
struct MDTExtension {
    static QByteArray toBytes(MDT type, const MdtValue &value);
    static MdtValue fromBytes(MDT type, const QByteArray &bytes);
};

} // namespace ks
