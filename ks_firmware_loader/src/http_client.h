#pragma once

#include "exceptions.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace ks {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpTimeouts {
    // Until the request has been written.
    std::chrono::milliseconds connect{3000};
    // The longest silence after that.
    std::chrono::milliseconds readLimit{10000};
};

struct HttpRequest {
    QByteArray method;
    QUrl url;
    // Names go out in the letter case given here.
    HttpHeaders headers;
    QByteArray body;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    // The first header of that name, compared without regard to case.
    std::optional<QByteArray> header(const QByteArray &name) const;
};

// The connection could not be made or broke: refused, reset, unreachable.
class HttpSocketError : public Exception {
public:
    using Exception::Exception;
};

// The connection was not made in time, or the peer fell silent for longer than the read limit.
class HttpTimeoutError : public TimeoutException {
public:
    using TimeoutException::TimeoutException;
};

// One HTTP/1.1 client for one call against a device. Redirects are answers, never followed.
// Destroying the client aborts whatever it still has open.
class HttpClient {
public:
    explicit HttpClient(HttpTimeouts timeouts = {});
    ~HttpClient();

    // Any status is an answer; no answer fails with HttpTimeoutError or HttpSocketError.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

private:
    HttpTimeouts timeouts_;
    std::unique_ptr<QNetworkAccessManager> manager_;
};

} // namespace ks
