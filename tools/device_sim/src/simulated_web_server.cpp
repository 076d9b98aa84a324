/*
 * Runs one device's web server over a QTcpServer: each accepted socket becomes a child
 * HttpConnection whose requests are recorded, announced and answered from the route table, with
 * HttpFaults shaping or withholding the answer. Which listener is bound follows from availability
 * and faults, and setFaults and setAvailable rebind a started server when that choice changes.
 * Answers may be held and released later in arrival order; the connections they target are tracked
 * so that ones already gone are skipped.
 */
#include "tools/device_sim/src/simulated_web_server.h"

#include <algorithm>
#include <stdexcept>

namespace sim {

namespace {

constexpr int badRequest = 400;
constexpr int notFound = 404;

} // namespace

SimulatedWebServer::SimulatedWebServer(QHostAddress address, QObject *parent)
    : QObject(parent), address_(std::move(address)) {
    connect(&server_, &QTcpServer::newConnection, this, &SimulatedWebServer::acceptPending);
}

void SimulatedWebServer::start() {
    listen();
    // Set only after listen succeeds, so a server whose start threw is never rebound by later
    // fault or availability changes.
    started_ = true;
}

void SimulatedWebServer::stop() {
    // Cleared first so nothing rebinds while the server goes down; held answers are dropped, not
    // sent.
    started_ = false;
    held_.clear();
    closeListeners();
    // Open connections end with the server, as on a device that is switched off.
    qDeleteAll(findChildren<HttpConnection *>(Qt::FindDirectChildrenOnly));
}

void SimulatedWebServer::setFaults(const HttpFaults &faults) {
    faults_ = faults;
    relistenIfNeeded();
}

void SimulatedWebServer::setAvailable(bool available) {
    available_ = available;
    relistenIfNeeded();
}

void SimulatedWebServer::relistenIfNeeded() {
    // Only a change of listening mode rebinds; faults such as delays or status overrides change
    // nothing here.
    if (started_ && wantedMode() != mode_) {
        closeListeners();
        listen();
    }
}

void SimulatedWebServer::setRoute(const QByteArray &method, const QByteArray &path, Handler handler) {
    routes_.insert({method, path}, std::move(handler));
}

int SimulatedWebServer::openConnections() const {
    const QList<HttpConnection *> connections = findChildren<HttpConnection *>(Qt::FindDirectChildrenOnly);
    return static_cast<int>(std::count_if(connections.cbegin(), connections.cend(),
                                          [](const HttpConnection *connection) { return connection->isOpen(); }));
}

SimulatedWebServer::ListenMode SimulatedWebServer::wantedMode() const {
    // Unavailable or refusing binds nothing, so connections are refused; noAccept binds the
    // stalled listener instead of the server.
    if (!available_ || faults_.refuseConnections) {
        return ListenMode::none;
    }
    return faults_.noAccept ? ListenMode::stalled : ListenMode::answering;
}

void SimulatedWebServer::listen() {
    const ListenMode mode = wantedMode();
    if (mode == ListenMode::stalled) {
        stalled_.listen(address_, port);
    } else if (mode == ListenMode::answering && !server_.listen(address_, port)) {
        throw std::runtime_error(QStringLiteral("cannot listen on TCP %1:%2: %3")
                                     .arg(address_.toString())
                                     .arg(port)
                                     .arg(server_.errorString())
                                     .toStdString());
    }
    mode_ = mode;
}

void SimulatedWebServer::closeListeners() {
    server_.close();
    stalled_.close();
    mode_ = ListenMode::none;
}

void SimulatedWebServer::acceptPending() {
    // One signal may stand for several connections, so all pending ones are taken; each connection
    // is a child of this object, which is how stop() and openConnections() find it.
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        auto *connection = new HttpConnection(socket, this);
        connect(connection, &HttpConnection::requestReceived, this, &SimulatedWebServer::handle);
    }
}

void SimulatedWebServer::handle(HttpConnection *connection, const RecordedHttpRequest &request) {
    // Recorded and announced before any fault is checked, so even unanswered requests appear in
    // requests().
    requests_.append(request);
    emit requestReceived(request);
    if (faults_.acceptAndNeverAnswer) {
        return;
    }
    const AnswerPacing pacing{faults_.answerDelay, faults_.trickleInterval, faults_.keepOpenAfterAnswer};
    // The handler runs now even when the answer is held, so its effects happen at once; a raw
    // answer replaces the routed response entirely.
    const QByteArray bytes = faults_.rawAnswer ? *faults_.rawAnswer : answerBytes(request);
    if (holding_) {
        held_.push_back(HeldAnswer{connection, bytes, pacing});
        return;
    }
    connection->answer(bytes, pacing);
}

void SimulatedWebServer::holdAnswers() { holding_ = true; }

void SimulatedWebServer::releaseAnswers() {
    holding_ = false;
    // The list is taken out first, so requests that arrive while answers are sent are answered at
    // once; connections already deleted leave a null pointer and are skipped.
    for (const HeldAnswer &answer : std::exchange(held_, {})) {
        if (answer.connection) {
            answer.connection->answer(answer.bytes, answer.pacing);
        }
    }
}

QByteArray SimulatedWebServer::answerBytes(const RecordedHttpRequest &request) const {
    const HttpResponse response = responseTo(request);
    QByteArray body = response.framedBody(faults_.framing);
    // Only the body is cut; the head still comes from the full response, so with Content-Length
    // framing a 100-byte body cut after 10 announces 100 and sends 10.
    if (faults_.cutBodyAfter) {
        body.truncate(*faults_.cutBodyAfter);
    }
    return response.head(faults_.framing) + body;
}

HttpResponse SimulatedWebServer::responseTo(const RecordedHttpRequest &request) const {
    // HTTP/1.1 servers may refuse a request without Host; this one does, so clients must send it.
    if (!request.header("Host")) {
        return HttpResponse{badRequest, {}, {}, {}};
    }
    // The path is matched after percent-decoding, so "/a%20b" finds the route "/a b".
    const auto route = routes_.constFind({request.method, QByteArray::fromPercentEncoding(request.path())});
    HttpResponse response = route != routes_.cend() ? (*route)(request) : HttpResponse{notFound, {}, {}, {}};
    // Overrides apply to routed and 404 answers but not to the 400 above; the reason is cleared so
    // it follows the new status.
    if (faults_.statusOverride) {
        response.status = *faults_.statusOverride;
        response.reason.clear();
    }
    return response;
}

} // namespace sim
