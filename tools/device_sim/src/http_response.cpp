/*
 * Serialises an answer as a head and a framed body, kept apart so callers can delay, trickle or
 * cut the body. The framing decides both the length header and how the body is encoded. Every head
 * asks for the connection to close.
 */
#include "tools/device_sim/src/http_response.h"

namespace sim {

namespace {

// Small, so that even short pages go out in several chunks.
constexpr qsizetype chunkSize = 16;
constexpr int hexBase = 16;

} // namespace

QByteArray HttpResponse::head(BodyFraming framing) const {
    QByteArray bytes =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + (reason.isEmpty() ? reasonFor(status) : reason) + "\r\n";
    for (const auto &[name, value] : headers) {
        bytes += name + ": " + value + "\r\n";
    }
    switch (framing) {
    case BodyFraming::contentLength: bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n"; break;
    case BodyFraming::chunked: bytes += "Transfer-Encoding: chunked\r\n"; break;
    case BodyFraming::toClose: break;
    }
    // With toClose no length is sent, so only the closing connection marks the body's end.
    return bytes + "Connection: close\r\n\r\n";
}

QByteArray HttpResponse::framedBody(BodyFraming framing) const {
    if (framing != BodyFraming::chunked) {
        return body;
    }
    QByteArray bytes;
    for (qsizetype at = 0; at < body.size(); at += chunkSize) {
        const QByteArray chunk = body.mid(at, chunkSize);
        // A 40-byte body becomes chunks of 16, 16 and 8 bytes, sized "10;first", "10" and "8".
        // Only the first chunk carries an extension.
        bytes += QByteArray::number(chunk.size(), hexBase) + (at == 0 ? ";first" : "") + "\r\n" + chunk + "\r\n";
    }
    // The last chunk is followed by a trailer field before the final blank line.
    return bytes + "0\r\nX-Checksum: none\r\n\r\n";
}

QByteArray HttpResponse::reasonFor(int status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // Codes not listed above get the generic reason "Status".
    default: return "Status";
    }
}

} // namespace sim
