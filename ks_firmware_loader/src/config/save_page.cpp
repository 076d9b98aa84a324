/*
 * Takes the configuration file name from a save page with one regular expression, then refuses it
 * when any "/"-separated segment could step outside its folder.
 */
#include "ks_firmware_loader/src/config/save_page.h"

#include "ks_firmware_loader/src/text/ecma_regex.h"

#include <QStringList>

#include <algorithm>

namespace ks {

namespace {

// Greedy: the name runs to the last "?" of its line.
const QString kFileNamePattern = QStringLiteral(R"re(\(\'\/(.*)\?)re");
const QString kForbiddenCharacters = QStringLiteral("?#@\\");

bool isSafeSegment(const QString &segment) {
    const auto unsafe = [](QChar c) {
        // Control characters are refused by their Unicode category.
        return kForbiddenCharacters.contains(c) || c.category() == QChar::Other_Control;
    };
    return !segment.isEmpty() && segment != u"." && segment != u".." &&
           std::none_of(segment.begin(), segment.end(), unsafe);
}

} // namespace

std::optional<QString> fileNameOnSavePage(const QString &page) {
    const QRegularExpressionMatch match = EcmaRegex(kFileNamePattern).match(page);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QString name = match.captured(1);
    // Each segment is checked on its own: "cfg/dev.cfg" gives "cfg" and "dev.cfg", while "cfg//x"
    // holds an empty segment and fails.
    const QStringList segments = name.split(u'/');
    if (!std::all_of(segments.cbegin(), segments.cend(), isSafeSegment)) {
        return std::nullopt;
    }
    return name;
}

} // namespace ks
