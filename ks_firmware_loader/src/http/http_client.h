#pragma once

#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/http/http_answer_part.h"
#include "ks_firmware_loader/src/http/http_errors.h"
#include "ks_firmware_loader/src/http/http_message.h"
#include "ks_firmware_loader/src/http/http_options.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <functional>

namespace ks {

// Sees each request, response and failure of a client by URI only, so it cannot leak headers or
// bodies. Any member may be empty.
struct HttpHook {
    std::function<void(const QUrl &uri)> request;
    std::function<void(const QUrl &uri)> response;
    std::function<void(const QUrl &uri, const Exception &error)> error;
};

// One HTTP/1.1 client for one call against a device: each request is one exchange on a
// connection of its own. By default any status is an answer and redirects are never followed.
class HttpClient {
public:
    explicit HttpClient(HttpRequestOptions options) : options_(std::move(options)) {}

    // Fails as HttpExchange::send does, and with HttpStatusError for a status not accepted.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    void setHook(HttpHook hook) { hook_ = std::move(hook); }
    // Other statuses fail with HttpStatusError.
    void setAcceptedStatus(std::function<bool(int)> accepted) { accepted_ = std::move(accepted); }
    // Follows up to this many redirects of a GET, and only to the same scheme, host and port; a
    // redirect that is not followed is the answer.
    void setRedirectLimit(int limit) { redirectLimit_ = limit; }
    // The whole answer by default; the head alone where the status decides.
    void setAnswerPart(HttpAnswerPart part) { answerPart_ = part; }

    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

private:
    QCoro::Task<HttpResponse> exchange(const HttpRequest &request);
    QCoro::Task<HttpResponse> sendFollowingRedirects(HttpRequest &request);

    HttpRequestOptions options_;
    HttpHook hook_;
    std::function<bool(int)> accepted_;
    int redirectLimit_ = 0;
    HttpAnswerPart answerPart_ = HttpAnswerPart::whole;
};

} // namespace ks
