/*
 * Sends one HTTP/1.1 request over a new TCP connection and hands the device's answer, as an
 * HttpResponse, to the awaiting coroutine. send builds the exchange on its own frame. start wires
 * the timers and socket signals to the private handlers and begins connecting. The handlers end in
 * succeed or fail, which call end to stop both timers and abort the socket. The ended_ flag is the
 * state they all share: once it is set, later signals, time-outs and cancels are ignored, so the
 * result is completed once. The constructor builds the request bytes, so a bad header fails before
 * any connection is tried.
 */
#include "ks_firmware_loader/src/http/http_exchange.h"

#include "ks_firmware_loader/src/http/http_errors.h"
#include "ks_firmware_loader/src/text/ipv4_text.h"

#include <QNetworkProxy>

#include <algorithm>

namespace ks {

namespace {

constexpr int kHttpPort = 80;
const QByteArray kCrlf = "\r\n";

// Used to refuse a header name or value that would end its line early and start another header or
// the body.
bool breaksLine(const QByteArray &text) { return text.contains('\r') || text.contains('\n'); }

bool hasHeader(const HttpHeaders &headers, const QByteArray &name) {
    return std::any_of(headers.cbegin(), headers.cend(),
                       [&](const auto &header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QByteArray requestTarget(const QUrl &url) {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) {
        target = "/";
    }
    if (url.hasQuery()) {
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }
    return target;
}

QByteArray hostHeaderValue(const QUrl &url) {
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (url.port(kHttpPort) != kHttpPort) {
        host += ':' + QByteArray::number(url.port());
    }
    return host;
}

// HTTP/1.1 demands a Host header; every other header is the caller's, in its letter case.
QByteArray requestBytes(const HttpRequest &request) {
    // Works on a copy, so the caller's headers stay as given; an added Host header goes first.
    HttpHeaders headers = request.headers;
    if (!hasHeader(headers, "Host")) {
        headers.prepend({"Host", hostHeaderValue(request.url)});
    }
    QByteArray bytes = request.method + ' ' + requestTarget(request.url) + " HTTP/1.1" + kCrlf;
    for (const auto &[name, value] : headers) {
        if (breaksLine(name) || breaksLine(value)) {
            throw ArgumentError(QStringLiteral("HTTP header with a line break: ") + QString::fromLatin1(name));
        }
        bytes += name + ": " + value + kCrlf;
    }
    // An empty line ends the head and the body follows unchanged; Content-Length is left to the
    // caller's headers.
    return bytes + kCrlf + request.body;
}

} // namespace

QCoro::Task<HttpResponse> HttpExchange::send(HttpRequest request, HttpRequestOptions options, HttpAnswerPart part) {
    // A token that is already cancelled fails here, before a socket is opened or request bytes are
    // built.
    throwIfCancelled(options.cancel);
    // The exchange lives on this coroutine's frame until the result arrives, so the handlers' this
    // stays valid while signals can still come.
    HttpExchange exchange(request, options, part);
    exchange.start(request);
    co_return co_await exchange.result_;
}

HttpExchange::HttpExchange(const HttpRequest &request, const HttpRequestOptions &options, HttpAnswerPart part)
    : timeouts_(options.timeouts), requestBytes_(requestBytes(request)), reader_(part) {
    // Cancelling goes through fail, so a cancel that comes after the exchange has ended is
    // ignored.
    cancelWatch_.emplace(options.cancel, [this] { fail(std::make_exception_ptr(CancelledException())); });
}

HttpExchange::~HttpExchange() {
    // The cancel watch goes first. Then ended_ and the disconnect keep the abort below from
    // calling back into the handlers.
    cancelWatch_.reset();
    ended_ = true;
    QObject::disconnect(&socket_, nullptr, nullptr, nullptr);
    socket_.abort();
}

void HttpExchange::start(const HttpRequest &request) {
    // Only a dotted IPv4 host is taken; send declares ArgumentError for any other host.
    const QHostAddress address = parseIPv4(request.url.host());
    // Device requests stay on the local network, whatever proxy the system names.
    socket_.setProxy(QNetworkProxy::NoProxy);
    for (QTimer *timer : {&connectTimer_, &exchangeTimer_}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    // The socket is the context of these connections, so they are dropped together with it.
    QObject::connect(&connectTimer_, &QTimer::timeout, &socket_, [this] {
        fail(std::make_exception_ptr(HttpConnectTimeoutError(QStringLiteral("Connection timed out"))));
    });
    QObject::connect(&exchangeTimer_, &QTimer::timeout, &socket_, [this] {
        fail(std::make_exception_ptr(HttpTimeoutError(QStringLiteral("Answer not complete within the time limit"))));
    });
    QObject::connect(&socket_, &QTcpSocket::connected, &socket_, [this] { connected(); });
    QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] { readAvailable(); });
    QObject::connect(&socket_, &QTcpSocket::disconnected, &socket_, [this] { closed(); });
    QObject::connect(&socket_, &QTcpSocket::errorOccurred, &socket_, [this] { socketFailed(); });
    // The connect timer starts before connecting, so a connect that never resolves still fails
    // after timeouts_.connect.
    connectTimer_.start(timeouts_.connect);
    socket_.connectToHost(address, static_cast<quint16>(request.url.port(kHttpPort)));
}

void HttpExchange::connected() {
    if (ended_) {
        return;
    }
    connectTimer_.stop();
    // The exchange limit starts only now and arriving data does not restart it, so it covers the
    // write and the whole answer together.
    exchangeTimer_.start(timeouts_.exchange);
    socket_.write(requestBytes_);
}

void HttpExchange::readAvailable() {
    if (ended_) {
        return;
    }
    try {
        // The reader throws HttpProtocolError for a bad answer; the exchange ends with it instead
        // of letting it leave the signal handler.
        reader_.feed(socket_.readAll());
    } catch (const Exception &) {
        fail(std::current_exception());
        return;
    }
    if (reader_.isComplete()) {
        succeed();
    }
}

// The peer closed: the end of an answer read to the close, or an answer cut short.
void HttpExchange::closed() {
    // Bytes may still be buffered when the close is seen, so they are read first; if they complete
    // the answer, ended_ is already set.
    readAvailable();
    if (ended_) {
        return;
    }
    if (!reader_.hasBegun()) {
        fail(std::make_exception_ptr(HttpSocketError(QStringLiteral("Connection closed without an answer"))));
        return;
    }
    // Only an answer read up to the close completes here; a cut head or body makes the reader
    // throw.
    try {
        reader_.close();
    } catch (const Exception &) {
        fail(std::current_exception());
        return;
    }
    succeed();
}

void HttpExchange::socketFailed() {
    // A close by the peer is also reported as this error. It is handled as a normal close, so an
    // answer read up to the close still succeeds; a later disconnected signal finds ended_ set.
    if (socket_.error() == QAbstractSocket::RemoteHostClosedError) {
        closed();
        return;
    }
    readAvailable();
    if (ended_) {
        return;
    }
    const QString reason = socket_.errorString();
    // Once answer bytes have come, a broken connection counts as a bad answer, not as no answer.
    if (reader_.hasBegun()) {
        fail(std::make_exception_ptr(
            HttpProtocolError(QStringLiteral("Bad HTTP answer: the connection broke: ") + reason)));
    } else {
        fail(std::make_exception_ptr(HttpSocketError(reason)));
    }
}

void HttpExchange::succeed() {
    // end runs before the result is handed on, so the socket and timers are already released by
    // then.
    end();
    result_.complete(reader_.response());
}

void HttpExchange::fail(std::exception_ptr error) {
    // The first outcome wins; a time-out, socket error or cancel that comes after it is dropped.
    if (ended_) {
        return;
    }
    end();
    result_.completeError(std::move(error));
}

// Releases the connection at once, whatever the outcome.
void HttpExchange::end() {
    ended_ = true;
    connectTimer_.stop();
    exchangeTimer_.stop();
    socket_.abort();
}

} // namespace ks
