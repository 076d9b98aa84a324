#pragma once

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/http/http_message.h"
#include "ks_firmware_loader/src/http/http_options.h"
#include "ks_firmware_loader/src/http/http_response_reader.h"

#include <QCoro/QCoroTask>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

namespace ks {

// One HTTP/1.1 request and its answer on a TCP connection of its own, driven by the thread's
// event loop and closed when the exchange ends. The connect time-out ends when TCP is
// connected; from then on one limit covers writing the request and reading the whole answer.
// Redirects are answers like any other. Asked for the head only, the exchange ends as soon as
// the head is in, with an empty body.
class HttpExchange {
public:
    // Fails with HttpConnectTimeoutError, HttpTimeoutError, HttpSocketError (no answer came),
    // HttpProtocolError (the answer is not HTTP or was cut short) or CancelledException, and
    // with ArgumentError for a URL whose host is no IPv4 address.
    static QCoro::Task<HttpResponse> send(HttpRequest request, HttpRequestOptions options,
                                          HttpAnswerPart part = HttpAnswerPart::whole);

    ~HttpExchange();
    HttpExchange(const HttpExchange &) = delete;
    HttpExchange &operator=(const HttpExchange &) = delete;

private:
    HttpExchange(const HttpRequest &request, const HttpRequestOptions &options, HttpAnswerPart part);

    void start(const HttpRequest &request);
    void connected();
    void readAvailable();
    void closed();
    void socketFailed();
    void succeed();
    void fail(std::exception_ptr error);
    void end();

    HttpTimeouts timeouts_;
    QByteArray requestBytes_;
    QTcpSocket socket_;
    QTimer connectTimer_;
    QTimer exchangeTimer_;
    HttpResponseReader reader_;
    Completer<HttpResponse> result_;
    bool ended_ = false;
    // Last, so that it goes first: no cancel reaches a half-destroyed exchange.
    std::optional<CancelWatch> cancelWatch_;
};

} // namespace ks
