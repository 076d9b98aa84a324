/*
 * Rewrites an ECMAScript pattern into PCRE in one pass that tracks escapes and character classes.
 * Only an unescaped "." or "$" outside a class changes: "a.b$" becomes
 * "a[^\n\r\x{2028}\x{2029}]b\z".
 */
#include "ks_firmware_loader/src/text/ecma_regex.h"

namespace ks {

namespace {

const QString anyButLineTerminator = QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]");
const QString endOfInput = QStringLiteral("\\z");

} // namespace

EcmaRegex::EcmaRegex(const QString &pattern) : expression_(toPcre(pattern)) {}

QString EcmaRegex::toPcre(const QString &pattern) {
    QString pcre;
    pcre.reserve(pattern.size() + 16);
    bool escaped = false;
    bool inClass = false;
    for (const QChar c : pattern) {
        // The character after a backslash is copied as it stands, so "\." and "\$" stay literal.
        if (escaped) {
            pcre += c;
            escaped = false;
        } else if (c == u'\\') {
            pcre += c;
            escaped = true;
        } else if (inClass) {
            pcre += c;
            inClass = c != u']';
        } else if (c == u'[') {
            pcre += c;
            inClass = true;
        } else if (c == u'.') {
            pcre += anyButLineTerminator;
        } else if (c == u'$') {
            pcre += endOfInput;
        } else {
            pcre += c;
        }
    }
    return pcre;
}

} // namespace ks
