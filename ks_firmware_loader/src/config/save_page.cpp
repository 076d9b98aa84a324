#include "ks_firmware_loader/src/config/save_page.h"

#include "ks_firmware_loader/src/text/ecma_regex.h"

#include <algorithm>

namespace ks {

namespace {

// Greedy: the name runs to the last "?" of its line.
const QString kFileNamePattern = QStringLiteral(R"re(\(\'\/(.*)\?)re");
const QString kForbiddenCharacters = QStringLiteral("/?#@\\");

bool isSafePathSegment(const QString &name) {
    const auto unsafe = [](QChar c) {
        return kForbiddenCharacters.contains(c) || c.category() == QChar::Other_Control;
    };
    return !name.isEmpty() && !name.contains(QStringLiteral("..")) && std::none_of(name.begin(), name.end(), unsafe);
}

} // namespace

std::optional<QString> fileNameOnSavePage(const QString &page) {
    const QRegularExpressionMatch match = EcmaRegex(kFileNamePattern).match(page);
    if (!match.hasMatch() || !isSafePathSegment(match.captured(1))) {
        return std::nullopt;
    }
    return match.captured(1);
}

} // namespace ks
