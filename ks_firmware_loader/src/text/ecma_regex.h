#pragma once

#include <QRegularExpression>
#include <QString>

namespace ks {

// A regular expression with the ECMAScript meaning of "." (no line terminator) and "$" (end
// of input only), matched anywhere in the text and case-sensitively, on top of PCRE, which
// would let "." match a carriage return and "$" match before a final newline.
class EcmaRegex {
public:
    explicit EcmaRegex(const QString &pattern);

    bool isValid() const { return expression_.isValid(); }
    bool hasMatch(const QString &text) const { return expression_.match(text).hasMatch(); }
    QRegularExpressionMatch match(const QString &text) const { return expression_.match(text); }

    // The PCRE form of an ECMAScript pattern.
    static QString toPcre(const QString &pattern);

private:
    QRegularExpression expression_;
};

} // namespace ks
