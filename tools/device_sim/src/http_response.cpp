#include "tools/device_sim/src/http_response.h"

namespace sim {

QByteArray HttpResponse::serialize() const {
    QByteArray bytes =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + (reason.isEmpty() ? reasonFor(status) : reason) + "\r\n";
    for (const auto &[name, value] : headers) {
        bytes += name + ": " + value + "\r\n";
    }
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    return bytes + body;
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
    default: return "Status";
    }
}

} // namespace sim
