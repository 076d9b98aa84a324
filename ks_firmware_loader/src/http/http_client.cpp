/*
 * Sends a device request, optionally follows GET redirects within the same origin, then checks the
 * final status. exchange() wraps each single HttpExchange with the request and response hooks.
 * send() reports any failure to the error hook and rethrows it.
 */
#include "ks_firmware_loader/src/http/http_client.h"

#include "ks_firmware_loader/src/http/http_exchange.h"

namespace ks {

namespace {

constexpr int kHttpPort = 80;

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl &a, const QUrl &b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(kHttpPort) == b.port(kHttpPort);
}

// The target of a redirect that may be followed, or none.
std::optional<QUrl> redirectTarget(const HttpRequest &request, const HttpResponse &response) {
    const std::optional<QByteArray> location = response.header("location");
    if (request.method != "GET" || !isRedirect(response.status) || !location) {
        return std::nullopt;
    }
    // A relative Location is resolved against the URI that gave it.
    const QUrl target = request.url.resolved(QUrl(QString::fromLatin1(*location)));
    return sameOrigin(target, request.url) ? std::optional<QUrl>(target) : std::nullopt;
}

} // namespace

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    try {
        HttpResponse response = co_await sendFollowingRedirects(request);
        // Checked only on the final answer, after redirects, so a followed redirect status is
        // never judged.
        if (accepted_ && !accepted_(response.status)) {
            throw HttpStatusError(response.status, request.url);
        }
        co_return response;
    } catch (const Exception &error) {
        if (hook_.error) {
            // request.url has been moved along by the redirects, so the hook sees the URI that
            // failed or answered last.
            hook_.error(request.url, error);
        }
        throw;
    }
}

// Leaves request.url at the URI that answered.
QCoro::Task<HttpResponse> HttpClient::sendFollowingRedirects(HttpRequest &request) {
    HttpResponse response = co_await exchange(request);
    // With the default limit of 0 the first answer is returned. With limit 2, a third redirect is
    // returned as the answer.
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
    // Each call opens its own exchange; no connection is reused across redirects.
    HttpResponse response = co_await HttpExchange::send(request, options_, answerPart_);
    if (hook_.response) {
        hook_.response(request.url);
    }
    co_return response;
}

} // namespace ks
