/*
 * Encodes rows of text fields as CSV. encode joins the rows and fields, and passes each field
 * through field(), which quotes a field only when it holds a separator, a quote or a line break.
 */
#include "ks_tidewell_app/src/features/discovery/domain/csv_encoder.h"

namespace tidewell {

namespace {

const QString kFieldSeparator = QStringLiteral(",");
const QString kRowSeparator = QStringLiteral("\r\n");
constexpr QChar kQuote = u'"';

// True as soon as one of the four characters appears; a field without any of them is written
// unquoted.
bool needsQuotes(const QString &value) {
    for (const QChar c : value) {
        if (c == u',' || c == kQuote || c == u'\r' || c == u'\n') {
            return true;
        }
    }
    return false;
}

} // namespace

QString CsvEncoder::encode(const QList<QStringList> &rows) {
    QString text;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        // The separator goes before each row but the first, so the text has no trailing line end.
        if (row > 0) {
            text += kRowSeparator;
        }
        const QStringList &fields = rows[row];
        for (qsizetype column = 0; column < fields.size(); ++column) {
            if (column > 0) {
                text += kFieldSeparator;
            }
            text += field(fields[column]);
        }
    }
    return text;
}

QString CsvEncoder::field(const QString &value) {
    if (!needsQuotes(value)) {
        return value;
    }
    QString quoted = value;
    // For example, a"b becomes "a""b", and the text a,b becomes "a,b".
    quoted.replace(kQuote, QStringLiteral("\"\""));
    return kQuote + quoted + kQuote;
}

} // namespace tidewell
