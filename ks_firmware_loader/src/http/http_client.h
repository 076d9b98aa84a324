#pragma once

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace ks {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpTimeouts {
    // Until the request has been written or the answer begins.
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

// The connection was not made (and the request not written) in time.
class HttpConnectTimeoutError : public HttpTimeoutError {
public:
    using HttpTimeoutError::HttpTimeoutError;
};

// An answer whose status the client was told not to accept; carries the answering URI.
class HttpStatusError : public Exception {
public:
    HttpStatusError(int status, QUrl responseUrl);

    int status() const { return status_; }
    const QUrl &responseUrl() const { return responseUrl_; }

private:
    int status_;
    QUrl responseUrl_;
};

// Sees each request, response and failure of a client by URI only, so it cannot leak headers or
// bodies. Any member may be empty.
struct HttpHook {
    std::function<void(const QUrl &uri)> request;
    std::function<void(const QUrl &uri)> response;
    std::function<void(const QUrl &uri, const Exception &error)> error;
};

// One HTTP/1.1 client for one call against a device. By default redirects are answers, never
// followed. Destroying the client aborts whatever it still has open.
class HttpClient {
public:
    explicit HttpClient(HttpTimeouts timeouts = {});
    ~HttpClient();

    // By default any status is an answer; no answer fails with HttpTimeoutError (its kind
    // HttpConnectTimeoutError before the request went out) or HttpSocketError.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    void setHook(HttpHook hook) { hook_ = std::move(hook); }
    // Other statuses fail with HttpStatusError.
    void setAcceptedStatus(std::function<bool(int)> accepted) { accepted_ = std::move(accepted); }
    // Follows up to this many redirects of a GET, and only to the same scheme, host and port; a
    // redirect that is not followed is the answer.
    void setRedirectLimit(int limit) { redirectLimit_ = limit; }

    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

private:
    QCoro::Task<HttpResponse> exchange(const HttpRequest &request);
    QCoro::Task<HttpResponse> sendFollowingRedirects(HttpRequest &request);

    HttpTimeouts timeouts_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    HttpHook hook_;
    std::function<bool(int)> accepted_;
    int redirectLimit_ = 0;
};

} // namespace ks
