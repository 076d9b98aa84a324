/*
 * Runs a local HTTP endpoint that collects crash-report envelopes for tests. The server's
 * newConnection signal calls accept, which keeps each socket in a Connection. Each readyRead
 * appends to that connection's buffer, and read cuts out every complete request by its
 * Content-Length and passes the head and body to handle. handle records the method, path and
 * lower-cased headers, un-gzips the body when it is marked gzip, and parses the envelope. The
 * envelope is stored even when parsing failed, with the reason in errors_. The answer goes out at
 * once, or waits in unanswered_ while answers are held, until releaseAnswers.
 */
#include "envelope_receiver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>

#include <zlib.h>

namespace testing_support {

namespace {

const QByteArray kHeaderEnd = QByteArrayLiteral("\r\n\r\n");
QByteArray answerWith(int status, const QByteArray &reason) {
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
}
// 15 is zlib's largest window; adding 16 makes inflate accept only a gzip header and trailer, not
// zlib or raw deflate streams.
constexpr int kGzipOnlyWindowBits = 15 + 16;

// Accepts only gzip framing and checks its CRC-32 and length.
std::optional<QByteArray> gunzip(const QByteArray &data) {
    z_stream stream{};
    if (inflateInit2(&stream, kGzipOnlyWindowBits) != Z_OK) {
        return std::nullopt;
    }
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    QByteArray out;
    char chunk[4096];
    int result = Z_OK;
    // Each pass fills at most one 4096-byte chunk. inflate returns Z_OK while it makes progress
    // and Z_STREAM_END at the member's end; any other code ends the loop as a failure.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
    }
    // Input left over after Z_STREAM_END, such as a second gzip member or trailing bytes, also
    // counts as failure.
    const bool wholeMember = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    return wholeMember ? std::optional<QByteArray>(out) : std::nullopt;
}

std::optional<QJsonObject> jsonObject(const QByteArray &bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

// Header line, then items: a header line, the payload (of "length" bytes when given, else up to
// the next line break) and a line break.
std::optional<QString> parseEnvelope(const QByteArray &body, ReceivedEnvelope &envelope) {
    qsizetype position = body.indexOf('\n');
    const auto header = jsonObject(body.left(position));
    // With no line break, left(-1) yields the whole body, so the position test is what rejects a
    // body that is only a header.
    if (position < 0 || !header) {
        return QStringLiteral("envelope header is not one JSON line");
    }
    envelope.header = *header;
    ++position;
    while (position < body.size()) {
        const qsizetype lineEnd = body.indexOf('\n', position);
        const auto itemHeader = jsonObject(body.mid(position, lineEnd - position));
        if (lineEnd < 0 || !itemHeader) {
            return QStringLiteral("item header is not one JSON line");
        }
        position = lineEnd + 1;
        ReceivedItem item;
        item.header = *itemHeader;
        // Without "length", the payload runs to the next line break. If there is none, indexOf
        // gives -1 and the negative length is rejected below, so a last item with no trailing line
        // break needs a length.
        const qsizetype length = itemHeader->contains(QStringLiteral("length"))
                                     ? itemHeader->value(QStringLiteral("length")).toInteger()
                                     : body.indexOf('\n', position) - position;
        if (length < 0 || position + length > body.size()) {
            return QStringLiteral("item length runs past the body");
        }
        item.payload = body.mid(position, length);
        position += length;
        // A payload ending exactly at the body's end needs no closing line break; the increment
        // then steps past the end and the loop stops.
        if (position < body.size() && body.at(position) != '\n') {
            return QStringLiteral("item payload is not followed by a line break");
        }
        ++position;
        const auto json = jsonObject(item.payload);
        if (!json) {
            return QStringLiteral("item payload is not a JSON object");
        }
        item.json = *json;
        envelope.items.push_back(item);
    }
    return std::nullopt;
}

} // namespace

// QPointer turns null once the socket is deleted, so answer and the destructor see null instead of
// a dangling pointer.
struct EnvelopeReceiver::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
};

ReceivedItem ReceivedEnvelope::item(const QString &type) const {
    for (const ReceivedItem &candidate : items) {
        if (candidate.header.value(QStringLiteral("type")).toString() == type) {
            return candidate;
        }
    }
    return {};
}

EnvelopeReceiver::EnvelopeReceiver() : answer_(answerWith(200, "OK")) {
    // Port 0 lets the system pick a free port, and port_ keeps it for dsn.
    server_.listen(QHostAddress::LocalHost, 0);
    port_ = server_.serverPort();
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { accept(); });
}

EnvelopeReceiver::~EnvelopeReceiver() {
    server_.close();
    for (const auto &connection : connections_) {
        if (connection->socket) {
            // Cutting the socket's signal connections before deleting it keeps the readyRead
            // lambda, which holds this and the Connection, from running during teardown.
            connection->socket->disconnect();
            delete connection->socket;
        }
    }
}

QString EnvelopeReceiver::dsn() const {
    return QStringLiteral("http://%1@127.0.0.1:%2/%3").arg(kPublicKey).arg(port_).arg(kProject);
}

void EnvelopeReceiver::holdAnswers() { holding_ = true; }

void EnvelopeReceiver::answerWithStatus(int status, const QByteArray &reason) { answer_ = answerWith(status, reason); }

void EnvelopeReceiver::releaseAnswers() {
    holding_ = false;
    // std::exchange empties the list before answering, and held requests are answered in the order
    // they arrived.
    for (const QPointer<QTcpSocket> &socket : std::exchange(unanswered_, {})) {
        answer(socket);
    }
}

bool EnvelopeReceiver::waitForEnvelopes(std::size_t count, std::chrono::milliseconds timeout) const {
    const QDeadlineTimer deadline(timeout);
    // Pumping the event loop is what lets the server and sockets deliver data. Envelopes that
    // failed to parse count toward the total too.
    while (envelopes_.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return envelopes_.size() >= count;
}

void EnvelopeReceiver::accept() {
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        Connection *raw = connection.get();
        connections_.push_back(std::move(connection));
        // Each Connection sits behind a unique_ptr, so raw keeps its address while connections_
        // grows. The socket is the context object, so the slot goes away with the socket.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, raw] { read(*raw); });
    }
}

void EnvelopeReceiver::read(Connection &connection) {
    connection.buffer += connection.socket->readAll();
    // One readyRead may bring several requests or only part of one. The loop handles every
    // complete request and returns on a partial head or body, leaving those bytes for the next
    // read.
    for (;;) {
        const qsizetype headEnd = connection.buffer.indexOf(kHeaderEnd);
        if (headEnd < 0) {
            return;
        }
        const QByteArray head = connection.buffer.left(headEnd);
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n')) {
            // A missing Content-Length leaves length at 0, so the body is taken as empty; when the
            // header appears twice, the last one wins.
            if (line.toLower().startsWith("content-length:")) {
                length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
        const qsizetype bodyStart = headEnd + kHeaderEnd.size();
        if (connection.buffer.size() < bodyStart + length) {
            return;
        }
        const QByteArray body = connection.buffer.mid(bodyStart, length);
        connection.buffer.remove(0, bodyStart + length);
        handle(connection, head, body);
    }
}

void EnvelopeReceiver::handle(Connection &connection, const QByteArray &head, const QByteArray &body) {
    ReceivedEnvelope envelope;
    const QList<QByteArray> lines = head.split('\n');
    // A line such as "POST /api/42/envelope/ HTTP/1.1" gives method "POST" and path
    // "/api/42/envelope/". value() yields an empty array for a missing part, and trimmed drops the
    // '\r' left by splitting on '\n'.
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    envelope.method = requestLine.value(0);
    envelope.path = requestLine.value(1);
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const qsizetype colon = lines[index].indexOf(':');
        envelope.headers.insert(lines[index].left(colon).trimmed().toLower(), lines[index].mid(colon + 1).trimmed());
    }
    const bool gzipped = envelope.headers.value("content-encoding") == "gzip";
    const std::optional<QByteArray> plain = gzipped ? gunzip(body) : std::optional<QByteArray>(body);
    if (!plain) {
        errors_.append(QStringLiteral("body is not one gzip member"));
    } else if (const auto error = parseEnvelope(*plain, envelope)) {
        errors_.append(*error);
    }
    envelopes_.push_back(envelope);
    if (holding_) {
        unanswered_.push_back(connection.socket);
    } else {
        answer(connection.socket);
    }
}

// answer_ is read at send time, so a status set while answers are held also applies to the held
// requests.
void EnvelopeReceiver::answer(QTcpSocket *socket) {
    if (socket != nullptr && socket->state() == QAbstractSocket::ConnectedState) {
        socket->write(answer_);
    }
}

} // namespace testing_support
