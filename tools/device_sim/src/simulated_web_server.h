#pragma once

#include "tools/device_sim/src/http_connection.h"
#include "tools/device_sim/src/http_faults.h"
#include "tools/device_sim/src/http_response.h"
#include "tools/device_sim/src/recorded_http_request.h"
#include "tools/device_sim/src/stalled_tcp_listener.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <functional>
#include <utility>
#include <vector>

namespace sim {

// A small HTTP/1.1 server on TCP 80 of one device address: records every request and answers it
// from a route table of method and decoded path (without query); unknown routes get 404, a
// request without Host gets 400.
class SimulatedWebServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<HttpResponse(const RecordedHttpRequest &)>;
    static constexpr quint16 port = 80;

    explicit SimulatedWebServer(QHostAddress address, QObject *parent = nullptr);

    // Throws std::runtime_error when the port cannot be bound (binding port 80 needs root).
    void start();
    void stop();

    const HttpFaults &faults() const { return faults_; }
    // Takes effect at once; a running server listens anew when the listening faults change.
    void setFaults(const HttpFaults &faults);

    // An unavailable server refuses connections (the device runs something other than its
    // application); open connections finish.
    void setAvailable(bool available);

    // Replaces any handler of the same method and path, the path as decoded text.
    void setRoute(const QByteArray &method, const QByteArray &path, Handler handler);

    const QList<RecordedHttpRequest> &requests() const { return requests_; }
    void clearRecords() { requests_.clear(); }

    // Accepted connections that neither side has closed yet.
    int openConnections() const;

    // Keeps the answers to the requests that arrive from now on until releaseAnswers(), as a
    // device busy with something else does; what a request asks for is done at once. A test
    // knows then that the client is still waiting.
    void holdAnswers();
    // Sends the held answers, in order, to the connections still open, and answers at once again.
    void releaseAnswers();
    // Requests whose answers are held now.
    int heldAnswers() const { return static_cast<int>(held_.size()); }

signals:
    void requestReceived(const sim::RecordedHttpRequest &request);

private:
    enum class ListenMode { none, answering, stalled };

    ListenMode wantedMode() const;
    void listen();
    void relistenIfNeeded();
    void closeListeners();
    void acceptPending();
    void handle(HttpConnection *connection, const RecordedHttpRequest &request);
    QByteArray answerBytes(const RecordedHttpRequest &request) const;
    HttpResponse responseTo(const RecordedHttpRequest &request) const;

    QHostAddress address_;
    QTcpServer server_;
    StalledTcpListener stalled_;
    HttpFaults faults_;
    QMap<std::pair<QByteArray, QByteArray>, Handler> routes_;
    QList<RecordedHttpRequest> requests_;
    struct HeldAnswer {
        QPointer<HttpConnection> connection;
        QByteArray bytes;
        AnswerPacing pacing;
    };
    bool holding_ = false;
    std::vector<HeldAnswer> held_;
    bool started_ = false;
    bool available_ = true;
    ListenMode mode_ = ListenMode::none;
};

} // namespace sim
