#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

namespace testing_support {

struct ReceivedItem {
    QJsonObject header;
    QByteArray payload;
    // The payload read as a JSON object.
    QJsonObject json;
};

struct ReceivedEnvelope {
    QByteArray method;
    QByteArray path;
    // Header names in lower case.
    QMap<QByteArray, QByteArray> headers;
    QJsonObject header;
    std::vector<ReceivedItem> items;

    // The first item of that type, or an empty one.
    ReceivedItem item(const QString &type) const;
};

// A stand-in for the crash-report service on 127.0.0.1 and a port the system picks. It reads each
// HTTP request, un-gzips the body, and parses the envelope: the header line, each item's header
// with its length, and the JSON payloads. Whatever does not parse is listed in errors().
class EnvelopeReceiver {
public:
    static inline const QString kPublicKey = QStringLiteral("0123456789abcdef0123456789abcdef");
    static inline const QString kProject = QStringLiteral("42");

    EnvelopeReceiver();
    ~EnvelopeReceiver();

    // http://<key>@127.0.0.1:<port>/42
    QString dsn() const;
    quint16 port() const { return port_; }

    // While held, requests are read but not answered, as from a slow service.
    void holdAnswers();
    void releaseAnswers();
    // From now on every request is answered with this status instead of 200 OK.
    void answerWithStatus(int status, const QByteArray &reason);

    const std::vector<ReceivedEnvelope> &envelopes() const { return envelopes_; }
    const QStringList &errors() const { return errors_; }
    // Runs the event loop until that many envelopes have arrived; false at the deadline.
    bool waitForEnvelopes(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    EnvelopeReceiver(const EnvelopeReceiver &) = delete;
    EnvelopeReceiver &operator=(const EnvelopeReceiver &) = delete;

private:
    struct Connection;

    void accept();
    void read(Connection &connection);
    void handle(Connection &connection, const QByteArray &head, const QByteArray &body);
    void answer(QTcpSocket *socket);

    QTcpServer server_;
    quint16 port_ = 0;
    bool holding_ = false;
    QByteArray answer_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::vector<QPointer<QTcpSocket>> unanswered_;
    std::vector<ReceivedEnvelope> envelopes_;
    QStringList errors_;
};

} // namespace testing_support
