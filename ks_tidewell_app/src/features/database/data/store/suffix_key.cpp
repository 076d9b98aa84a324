/*
 * Reverses UTF-8 bytes so that a suffix becomes a prefix, and finds the exclusive end of a prefix
 * range.
 */
#include "ks_tidewell_app/src/features/database/data/store/suffix_key.h"

#include <algorithm>

namespace tidewell::SuffixKey {

QByteArray of(const QString &text) {
    QByteArray key = text.toUtf8();
    std::reverse(key.begin(), key.end());
    return key;
}

std::optional<QByteArray> upperBound(QByteArray prefix) {
    while (!prefix.isEmpty() && static_cast<unsigned char>(prefix.back()) == 0xFF) {
        prefix.chop(1);
    }
    if (prefix.isEmpty()) {
        return std::nullopt;
    }
    // For "ab\xFF", the 0xFF is dropped and "b" is raised, giving "ac".
    prefix.back() = char(static_cast<unsigned char>(prefix.back()) + 1);
    return prefix;
}

} // namespace tidewell::SuffixKey
