#pragma once

#include "tools/device_sim/src/recorded_http_request.h"

#include <QByteArray>

#include <optional>

namespace sim {

// Assembles one HTTP/1.1 request from the pieces TCP delivers: head up to the blank line, then a
// body of Content-Length bytes. Bytes after the first request are ignored.
class HttpRequestParser {
public:
    // Returns the request once, when its last byte has arrived.
    std::optional<RecordedHttpRequest> feed(const QByteArray &bytes);

private:
    bool parseHead();
    static void parseRequestLine(const QByteArray &line, RecordedHttpRequest &request);
    static void parseHeaderLine(const QByteArray &line, RecordedHttpRequest &request);

    QByteArray buffer_;
    std::optional<RecordedHttpRequest> request_;
    qsizetype bodyLength_ = 0;
    bool done_ = false;
};

} // namespace sim
