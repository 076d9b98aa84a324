#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>
#include <utility>

namespace sim {

// One HTTP request as a simulated web server received it.
struct RecordedHttpRequest {
    QByteArray method;
    // Path and query, as on the request line.
    QByteArray target;
    // Request line and header lines exactly as received, each with its CRLF; without the blank line.
    QByteArray rawHead;
    // Names in the letter case received, in order.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray path() const;
    // The first header of that name, compared without regard to case.
    std::optional<QByteArray> header(QByteArrayView name) const;
};

} // namespace sim
