#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

struct sqlite3_stmt;

namespace tidewell {

// The current row of a query, by model property index (0 for the first property).
class RowReader {
public:
    explicit RowReader(sqlite3_stmt *statement) : statement_(statement) {}

    bool isNull(int column) const;
    // 0 for NULL.
    qint64 integer(int column) const;
    // None for NULL. Fails with StoreException for bytes that are not UTF-8.
    std::optional<QString> text(int column) const;
    // Empty for NULL.
    QByteArray bytes(int column) const;

private:
    sqlite3_stmt *statement_;
};

} // namespace tidewell
