/*
 * Sends one HTTP request through Qt's network stack and turns the finished reply into an
 * HttpResponse or an exception. send arms a Deadlines object on the reply and waits for it to
 * finish; a deadline that fires records its reason and aborts the reply, which ends the wait. A
 * recorded deadline then becomes HttpTimeoutError, a reply with no HTTP status becomes
 * HttpSocketError, and any status, 4xx and 5xx included, becomes a response with its headers and
 * body.
 */
#include "http_client.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace ks {

namespace {

// Owns the reply for the length of send; abort stops a transfer still running when send leaves,
// and deleteLater leaves the deletion to the event loop.
struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const {
        reply->abort();
        reply->deleteLater();
    }
};

QNetworkRequest toNetworkRequest(const HttpRequest &request) {
    QNetworkRequest networkRequest(request.url);
    // The manual policy hands a 3xx back as the answer instead of following its Location.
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
            reply.abort();
        });
        QObject::connect(&silenceTimer_, &QTimer::timeout, &reply, [this, &reply] {
            failure_ = QStringLiteral("No data within the read limit");
            reply.abort();
        });
        const auto restartSilence = [this, limit = timeouts.readLimit] { silenceTimer_.start(limit); };
        QObject::connect(&reply, &QNetworkReply::requestSent, &reply, [this, restartSilence] {
            connectTimer_.stop();
            restartSilence();
        });
        // Every header block and every progress report restarts the silence limit, so a slow but
        // steady download does not time out.
        QObject::connect(&reply, &QNetworkReply::metaDataChanged, &reply, restartSilence);
        QObject::connect(&reply, &QNetworkReply::downloadProgress, &reply, restartSilence);
        connectTimer_.start(timeouts.connect);
    }

    const std::optional<QString> &failure() const { return failure_; }

private:
    QTimer connectTimer_;
    QTimer silenceTimer_;
    std::optional<QString> failure_;
};

} // namespace

// Linear scan in received order, so of duplicate names the first wins; "content-type" matches
// "Content-Type".
std::optional<QByteArray> HttpResponse::header(const QByteArray &name) const {
    for (const auto &[headerName, value] : headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

HttpClient::HttpClient(HttpTimeouts timeouts)
    : timeouts_(timeouts), manager_(std::make_unique<QNetworkAccessManager>()) {}

// Defined here, where QNetworkAccessManager is a complete type, so that the unique_ptr can delete
// it.
HttpClient::~HttpClient() = default;

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        manager_->sendCustomRequest(toNetworkRequest(request), request.method, request.body));
    const Deadlines deadlines(*reply, timeouts_);
    co_await qCoro(reply.get()).waitForFinished();

    // Checked before the status: a reply aborted by a deadline has no status and would otherwise
    // surface as HttpSocketError.
    if (deadlines.failure()) {
        throw HttpTimeoutError(*deadlines.failure());
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw HttpSocketError(reply->errorString());
    }
    co_return toResponse(*reply, status.toInt());
}

} // namespace ks
