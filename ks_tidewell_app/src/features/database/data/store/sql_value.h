#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <variant>
#include <vector>

namespace tidewell {

// One column value: NULL (an absent field), an integer, a text or bytes.
using SqlValue = std::variant<std::monostate, qint64, QString, QByteArray>;

// The values of one record, one per model property, in property order.
using SqlRow = std::vector<SqlValue>;

} // namespace tidewell
