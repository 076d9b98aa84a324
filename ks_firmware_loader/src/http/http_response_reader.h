#pragma once

#include "ks_firmware_loader/src/http/http_answer_part.h"
#include "ks_firmware_loader/src/http/http_message.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace ks {

// Reads one HTTP/1.x answer from the bytes of its connection as they come: the status line and
// header lines, then the body by Content-Length, in chunks, or up to the close. Interim answers
// (1xx) are skipped. Fails with HttpProtocolError as soon as the bytes cannot be such an
// answer, when the answer outgrows its limits, and when the connection closes before the
// answer is whole. Told to read the head only, it is complete once the final answer's head is
// in, and leaves the body unread.
class HttpResponseReader {
public:
    explicit HttpResponseReader(HttpAnswerPart part = HttpAnswerPart::whole) : part_(part) {}

    static constexpr qsizetype kMaxLineBytes = 8 * 1024;
    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;
    static constexpr qint64 kMaxBodyBytes = 16 * 1024 * 1024;

    void feed(QByteArrayView bytes);
    // The peer closed the connection: a body read up to the close ends here.
    void close();

    // Some bytes of an answer have arrived.
    bool hasBegun() const { return begun_; }
    bool isComplete() const { return state_ == State::complete; }
    // The answer, once complete.
    const HttpResponse &response() const { return response_; }

private:
    enum class State {
        statusLine,
        headerLines,
        sizedBody,
        chunkSize,
        chunkData,
        chunkEnd,
        trailerLines,
        bodyToClose,
        complete
    };

    // One step of reading; false when it needs more bytes.
    bool step();
    bool stepOnLine();
    std::optional<QByteArray> takeLine();
    qsizetype unread() const;
    void checkStatusLinePrefix() const;
    void readStatusLine(const QByteArray &line);
    void readHeaderLine(const QByteArray &line);
    void startBody();
    qint64 contentLength() const;
    void readChunkSize(const QByteArray &line);
    void takeBodyBytes(qint64 count);

    HttpAnswerPart part_;
    State state_ = State::statusLine;
    QByteArray buffer_;
    // Where the unread bytes of buffer_ begin.
    qsizetype position_ = 0;
    qsizetype headBytes_ = 0;
    qint64 remaining_ = 0;
    bool begun_ = false;
    HttpResponse response_;
};

} // namespace ks
