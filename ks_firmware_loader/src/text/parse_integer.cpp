/*
 * Parses a signed decimal or "0x" hexadecimal integer. Sign and prefix are stripped first, and
 * every remaining character is checked to be a digit. Qt's unsigned converter then reads the
 * magnitude, which is tested against the range of the sign before it is negated.
 */
#include "ks_firmware_loader/src/text/parse_integer.h"

#include <QString>

#include <algorithm>

namespace ks {

namespace {

// Every character a digit of the base: the converter below stops at a NUL and calls that the end.
bool allDigits(QStringView digits, int base) {
    return std::all_of(digits.begin(), digits.end(), [base](QChar c) {
        const char16_t unit = c.unicode();
        if (unit >= u'0' && unit <= u'9') {
            return true;
        }
        // Setting bit 0x20 folds 'A' to 'F' onto 'a' to 'f'; no other unit lands in that range.
        const char16_t lower = unit | 0x20;
        return base == 16 && lower >= u'a' && lower <= u'f';
    });
}

} // namespace

std::optional<qint64> parseInteger(QStringView text) {
    QStringView digits = text.trimmed();
    bool negative = false;
    // The sign comes before the prefix: "-0x10" gives -16, while "0x-10" fails because "-" is not
    // a digit.
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    }
    // A bare sign or a bare "0x" leaves nothing and is rejected.
    if (digits.isEmpty() || !allDigits(digits, base)) {
        return std::nullopt;
    }
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok, base);
    // The converter fails on a magnitude above 64 bits unsigned.
    if (!ok) {
        return std::nullopt;
    }
    // A negative number may reach 2^63 and a positive one only 2^63 - 1: "-9223372036854775808"
    // fits, "9223372036854775808" does not.
    const qulonglong limit = negative ? qulonglong(1) << 63 : (qulonglong(1) << 63) - 1;
    if (magnitude > limit) {
        return std::nullopt;
    }
    // The subtraction wraps in unsigned arithmetic, so a magnitude of 2^63 becomes the smallest
    // qint64.
    return negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude);
}

} // namespace ks
