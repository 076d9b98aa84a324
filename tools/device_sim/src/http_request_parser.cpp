/*
 * Accumulates bytes until the head's blank line appears, then parses the request line and headers
 * once. After that it waits for Content-Length body bytes. When the request is complete, done_
 * makes every later feed return nothing.
 */
#include "tools/device_sim/src/http_request_parser.h"

namespace sim {

namespace {

constexpr QByteArrayView lineEnd = "\r\n";
constexpr QByteArrayView headEnd = "\r\n\r\n";

} // namespace

std::optional<RecordedHttpRequest> HttpRequestParser::feed(const QByteArray &bytes) {
    if (done_) {
        return std::nullopt;
    }
    buffer_ += bytes;
    if (!request_ && !parseHead()) {
        return std::nullopt;
    }
    // Without a Content-Length the length is 0, so the request is returned as soon as its head is
    // complete.
    if (buffer_.size() < bodyLength_) {
        return std::nullopt;
    }
    // Bytes after the body, such as a pipelined request, are dropped.
    request_->body = buffer_.left(bodyLength_);
    done_ = true;
    return request_;
}

bool HttpRequestParser::parseHead() {
    const qsizetype end = buffer_.indexOf(headEnd);
    if (end < 0) {
        return false;
    }
    RecordedHttpRequest request;
    // rawHead keeps the CRLF of the last header line but not the blank line.
    request.rawHead = buffer_.left(end + lineEnd.size());
    buffer_.remove(0, end + headEnd.size());
    // Lines are split on LF, and the trimming below removes each CR.
    const QList<QByteArray> lines = request.rawHead.chopped(lineEnd.size()).split('\n');
    parseRequestLine(lines.first().trimmed(), request);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        parseHeaderLine(lines[i].trimmed(), request);
    }
    // A non-numeric value gives 0 from toLongLong, and a negative one is clamped to 0.
    bodyLength_ = std::max<qsizetype>(0, request.header("Content-Length").value_or("0").toLongLong());
    request_ = request;
    return true;
}

void HttpRequestParser::parseRequestLine(const QByteArray &line, RecordedHttpRequest &request) {
    const QList<QByteArray> parts = line.split(' ');
    // value() gives empty parts for a short line; the HTTP version is not kept.
    request.method = parts.value(0);
    request.target = parts.value(1);
}

void HttpRequestParser::parseHeaderLine(const QByteArray &line, RecordedHttpRequest &request) {
    const qsizetype colon = line.indexOf(':');
    // Lines with no colon, or one at the start, are skipped. Repeated headers are all kept in
    // order.
    if (colon > 0) {
        request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
}

} // namespace sim
