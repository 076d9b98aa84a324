/*
 * Derives the query-free path and case-insensitive header lookups from a recorded request.
 */
#include "tools/device_sim/src/recorded_http_request.h"

namespace sim {

QByteArray RecordedHttpRequest::path() const {
    // Only the first '?' counts: "/a?b?c" gives "/a".
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

std::optional<QByteArray> RecordedHttpRequest::header(QByteArrayView name) const {
    for (const auto &[headerName, value] : headers) {
        if (QByteArrayView(headerName).compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace sim
