/*
 * Writes control characters out as escapes so that outside text stays on one log line. Each UTF-16
 * unit is classified on its own and, when it is a control, replaced by a short or hexadecimal
 * escape.
 */
#include "ks_firmware_loader/src/text/control_escape.h"

namespace ks {

namespace {

constexpr int kHexBase = 16;

bool isControl(char16_t unit) {
    // C0 controls, DEL with the C1 range (0x7f to 0x9f), and the line and paragraph separators.
    return unit < 0x20 || (unit >= 0x7f && unit <= 0x9f) || unit == 0x2028 || unit == 0x2029;
}

QString escaped(char16_t unit) {
    switch (unit) {
    case u'\n': return QStringLiteral("\\n");
    case u'\r': return QStringLiteral("\\r");
    case u'\t': return QStringLiteral("\\t");
    default: break;
    }
    if (unit > 0xff) {
        return QStringLiteral("\\u") + QString::number(unit, kHexBase).rightJustified(4, u'0');
    }
    return QStringLiteral("\\x") + QString::number(unit, kHexBase).rightJustified(2, u'0');
}

} // namespace

QString escapeControlCharacters(QStringView text) {
    QString result;
    // Sized for the common case without escapes; escapes grow the string further.
    result.reserve(text.size());
    for (const QChar c : text) {
        if (isControl(c.unicode())) {
            result += escaped(c.unicode());
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace ks
