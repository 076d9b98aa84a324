#pragma once

#include "tools/device_sim/src/recorded_http_request.h"

#include <QByteArray>
#include <QList>

#include <optional>
#include <utility>

namespace sim {

// One part of a multipart/form-data body.
struct FormPart {
    // Names in the letter case received, in order.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray content;

    // The name from Content-Disposition, or empty.
    QByteArray name() const;
    std::optional<QByteArray> header(QByteArrayView name) const;
};

// The parts of a request's multipart/form-data body in order, or none when the Content-Type has
// no boundary or the body is not framed by it.
std::optional<QList<FormPart>> parseMultipartForm(const RecordedHttpRequest &request);

} // namespace sim
