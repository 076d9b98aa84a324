/*
 * Converts between bytes and text at one character per byte, and refuses text that would not
 * survive the round trip.
 */
#include "ks_firmware_loader/src/text/latin1.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <algorithm>

namespace ks::latin1 {

QString decode(const QByteArray &bytes) { return QString::fromLatin1(bytes); }

bool isLatin1(const QString &text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

QByteArray encode(const QString &text) {
    // Checked beforehand, because toLatin1 itself reports nothing for a character it cannot hold.
    if (!isLatin1(text)) {
        throw ArgumentError(QStringLiteral("Text holds a character that is not one byte: ") + text);
    }
    return text.toLatin1();
}

} // namespace ks::latin1
