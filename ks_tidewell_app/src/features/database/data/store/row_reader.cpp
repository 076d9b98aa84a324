/*
 * Reads the values of the statement's current row through the SQLite column functions, with text
 * decoded strictly as UTF-8.
 */
#include "ks_tidewell_app/src/features/database/data/store/row_reader.h"

#include "ks_tidewell_app/src/features/database/data/store/store_exception.h"

#include <QStringDecoder>

#include <sqlite3.h>

namespace tidewell {

bool RowReader::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

qint64 RowReader::integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::optional<QString> RowReader::text(int column) const {
    if (isNull(column)) {
        return std::nullopt;
    }
    // The text is fetched before its byte count, so the count is that of the UTF-8 form.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(statement_, column));
    // With hasError checked, invalid bytes fail the read instead of being turned into replacement
    // characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(QByteArrayView(data, sqlite3_column_bytes(statement_, column)));
    if (decoder.hasError()) {
        throw StoreException(QStringLiteral("Stored text is not valid UTF-8"));
    }
    return decoded;
}

QByteArray RowReader::bytes(int column) const {
    // For a NULL column the pointer is null and the count 0, which gives an empty array.
    const auto *data = static_cast<const char *>(sqlite3_column_blob(statement_, column));
    return QByteArray(data, sqlite3_column_bytes(statement_, column));
}

} // namespace tidewell
