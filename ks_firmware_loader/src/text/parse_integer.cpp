#include "ks_firmware_loader/src/text/parse_integer.h"

#include <QString>

namespace ks {

std::optional<qint64> parseInteger(QStringView text) {
    QStringView digits = text.trimmed();
    bool negative = false;
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    }
    const bool anotherPrefix = base == 16 && digits.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive);
    if (digits.isEmpty() || anotherPrefix || digits.startsWith(u'+') || digits.startsWith(u'-') ||
        digits.front().isSpace()) {
        return std::nullopt;
    }
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok, base);
    if (!ok) {
        return std::nullopt;
    }
    const qulonglong limit = negative ? qulonglong(1) << 63 : (qulonglong(1) << 63) - 1;
    if (magnitude > limit) {
        return std::nullopt;
    }
    return negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude);
}

} // namespace ks
