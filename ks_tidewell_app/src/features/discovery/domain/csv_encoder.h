#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tidewell {

// Comma-separated text: fields joined by ",", rows by CR LF with no line end after the last.
// A field holding a comma, a double quote, a CR or a LF goes between double quotes, its
// quotes doubled; any other field is written as it is.
class CsvEncoder {
public:
    static QString encode(const QList<QStringList> &rows);
    static QString field(const QString &value);
};

} // namespace tidewell
