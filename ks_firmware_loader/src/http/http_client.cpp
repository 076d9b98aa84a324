#include "ks_firmware_loader/src/http/http_client.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace ks {

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const {
        reply->abort();
        reply->deleteLater();
    }
};

QNetworkRequest toNetworkRequest(const HttpRequest &request) {
    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : request.headers) {
        networkRequest.setRawHeader(name, value);
    }
    return networkRequest;
}

HttpResponse toResponse(QNetworkReply &reply, int status) {
    HttpResponse response;
    response.status = status;
    for (const auto &[name, value] : reply.rawHeaderPairs()) {
        response.headers.append({name, value});
    }
    response.body = reply.readAll();
    return response;
}

// Arms the connect deadline while the request goes out, then the silence limit until the end.
class Deadlines {
public:
    Deadlines(QNetworkReply &reply, const HttpTimeouts &timeouts) {
        connectTimer_.setSingleShot(true);
        silenceTimer_.setSingleShot(true);
        QObject::connect(&connectTimer_, &QTimer::timeout, &reply, [this, &reply] {
            failure_ = QStringLiteral("Connection timed out");
            connectFailed_ = true;
            reply.abort();
        });
        QObject::connect(&silenceTimer_, &QTimer::timeout, &reply, [this, &reply] {
            failure_ = QStringLiteral("No data within the read limit");
            reply.abort();
        });
        // Qt reports no sent request without a body, so the first answer bytes also end the connect wait.
        const auto restartSilence = [this, limit = timeouts.readLimit] {
            connectTimer_.stop();
            silenceTimer_.start(limit);
        };
        QObject::connect(&reply, &QNetworkReply::requestSent, &reply, restartSilence);
        QObject::connect(&reply, &QNetworkReply::metaDataChanged, &reply, restartSilence);
        QObject::connect(&reply, &QNetworkReply::downloadProgress, &reply, restartSilence);
        connectTimer_.start(timeouts.connect);
    }

    void throwIfExpired() const {
        if (connectFailed_) {
            throw HttpConnectTimeoutError(*failure_);
        }
        if (failure_) {
            throw HttpTimeoutError(*failure_);
        }
    }

private:
    QTimer connectTimer_;
    QTimer silenceTimer_;
    std::optional<QString> failure_;
    bool connectFailed_ = false;
};

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl &a, const QUrl &b) {
    constexpr int httpPort = 80;
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(httpPort) == b.port(httpPort);
}

// The target of a redirect that may be followed, or none.
std::optional<QUrl> redirectTarget(const HttpRequest &request, const HttpResponse &response) {
    const std::optional<QByteArray> location = response.header("location");
    if (request.method != "GET" || !isRedirect(response.status) || !location) {
        return std::nullopt;
    }
    const QUrl target = request.url.resolved(QUrl(QString::fromLatin1(*location)));
    return sameOrigin(target, request.url) ? std::optional<QUrl>(target) : std::nullopt;
}

} // namespace

std::optional<QByteArray> HttpResponse::header(const QByteArray &name) const {
    for (const auto &[headerName, value] : headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

HttpStatusError::HttpStatusError(int status, QUrl responseUrl)
    : Exception(QStringLiteral("Unexpected status %1").arg(status)), status_(status),
      responseUrl_(std::move(responseUrl)) {}

HttpClient::HttpClient(HttpTimeouts timeouts)
    : timeouts_(timeouts), manager_(std::make_unique<QNetworkAccessManager>()) {}

HttpClient::~HttpClient() = default;

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    try {
        HttpResponse response = co_await sendFollowingRedirects(request);
        if (accepted_ && !accepted_(response.status)) {
            throw HttpStatusError(response.status, request.url);
        }
        co_return response;
    } catch (const Exception &error) {
        if (hook_.error) {
            hook_.error(request.url, error);
        }
        throw;
    }
}

// Leaves request.url at the URI that answered.
QCoro::Task<HttpResponse> HttpClient::sendFollowingRedirects(HttpRequest &request) {
    HttpResponse response = co_await exchange(request);
    for (int redirects = 0; redirects < redirectLimit_; ++redirects) {
        const std::optional<QUrl> target = redirectTarget(request, response);
        if (!target) {
            break;
        }
        request.url = *target;
        response = co_await exchange(request);
    }
    co_return response;
}

QCoro::Task<HttpResponse> HttpClient::exchange(const HttpRequest &request) {
    if (hook_.request) {
        hook_.request(request.url);
    }
    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        manager_->sendCustomRequest(toNetworkRequest(request), request.method, request.body));
    const Deadlines deadlines(*reply, timeouts_);
    co_await qCoro(reply.get()).waitForFinished();

    deadlines.throwIfExpired();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw HttpSocketError(reply->errorString());
    }
    if (hook_.response) {
        hook_.response(request.url);
    }
    co_return toResponse(*reply, status.toInt());
}

} // namespace ks
