/*
 * Parses an HTTP/1.x answer piece by piece, as a state machine over an internal buffer. feed
 * appends each piece and calls step until step needs more bytes. step copies body bytes by count
 * and hands the line-based states to stepOnLine, which takes one line through takeLine and handles
 * it according to the state. position_ marks how much of buffer_ has been consumed, and feed drops
 * those bytes at the end of each piece. close settles the states for which the peer's close
 * matters, and malformed or oversized input throws through fail.
 */
#include "ks_firmware_loader/src/http/http_response_reader.h"

#include "ks_firmware_loader/src/http/http_errors.h"

#include <algorithm>

namespace ks {

namespace {

const QByteArray kStatusLinePrefix = "HTTP/";
// "HTTP/1.1 200": version, one space, three digits; a reason phrase may follow after a space.
constexpr qsizetype kStatusCodeAt = 9;
// The shortest well-formed line, "HTTP/1.1 200", is 12 bytes long, and index 12 is where a space
// before the reason phrase must be.
constexpr qsizetype kStatusLineMinLength = 12;
constexpr int kFirstStatus = 100;
constexpr int kNoBodyStatus = 204;
constexpr int kNotModifiedStatus = 304;
constexpr int hexBase = 16;
// More hexadecimal digits than any allowed chunk size needs, few enough to parse without overflow.
constexpr qsizetype kMaxChunkSizeDigits = 15;
// 18 decimal digits stay below the largest qint64, which has 19, so toLongLong cannot overflow.
constexpr qsizetype kMaxLengthDigits = 18;

[[noreturn]] void fail(const QString &why) { throw HttpProtocolError(QStringLiteral("Bad HTTP answer: ") + why); }

bool isDigits(QByteArrayView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isHexDigits(QByteArrayView text) {
    const auto isHexDigit = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isHexDigit);
}

// 1xx answers are interim; the final answer's head follows them.
bool isInterim(int status) { return status < 200; }

} // namespace

void HttpResponseReader::feed(QByteArrayView bytes) {
    // An empty piece does not mark the answer as begun, and bytes after a complete answer are
    // ignored.
    if (bytes.isEmpty() || state_ == State::complete) {
        return;
    }
    begun_ = true;
    buffer_.append(bytes);
    while (state_ != State::complete && step()) {
    }
    // Consumed bytes go once per piece, not once per line or chunk.
    buffer_.remove(0, state_ == State::complete ? buffer_.size() : position_);
    position_ = 0;
}

qsizetype HttpResponseReader::unread() const { return buffer_.size() - position_; }

void HttpResponseReader::close() {
    if (state_ == State::bodyToClose) {
        state_ = State::complete;
    } else if (state_ == State::statusLine || state_ == State::headerLines) {
        fail(QStringLiteral("the connection closed within the head"));
    } else if (state_ != State::complete) {
        fail(QStringLiteral("the connection closed before the end of the body"));
    }
}

bool HttpResponseReader::step() {
    switch (state_) {
    case State::sizedBody:
    case State::chunkData: {
        // Takes what has arrived, up to what the body still needs. With 1000 bytes remaining and
        // 300 unread, it copies 300 and waits with 700 left.
        const qint64 count = std::min<qint64>(remaining_, unread());
        takeBodyBytes(count);
        remaining_ -= count;
        if (remaining_ > 0) {
            return false;
        }
        // A finished chunk still needs its CR LF, which chunkEnd reads as an empty line.
        state_ = state_ == State::sizedBody ? State::complete : State::chunkEnd;
        return true;
    }
    // Everything is body until close(); returning false stops feed's loop.
    case State::bodyToClose: takeBodyBytes(unread()); return false;
    case State::complete: return false;
    default: return stepOnLine();
    }
}

bool HttpResponseReader::stepOnLine() {
    if (state_ == State::statusLine) {
        // Checked before a whole line is present, so a peer that does not speak HTTP fails on its
        // first bytes.
        checkStatusLinePrefix();
    }
    const std::optional<QByteArray> line = takeLine();
    if (!line) {
        return false;
    }
    switch (state_) {
    case State::statusLine: readStatusLine(*line); break;
    case State::headerLines: readHeaderLine(*line); break;
    case State::chunkSize: readChunkSize(*line); break;
    case State::chunkEnd:
        if (!line->isEmpty()) {
            fail(QStringLiteral("a chunk is longer than its size"));
        }
        state_ = State::chunkSize;
        break;
    default:
        // Only trailerLines reaches here. Trailer lines are read and dropped, and the empty line
        // ends the answer.
        if (line->isEmpty()) {
            state_ = State::complete;
        }
        break;
    }
    return true;
}

// A line without its CR LF (or bare LF), or none while its end has not arrived.
std::optional<QByteArray> HttpResponseReader::takeLine() {
    const qsizetype end = buffer_.indexOf('\n', position_);
    // The length limit is checked even before a line end has arrived, so a line that never ends
    // fails once more than kMaxLineBytes bytes are unread.
    if ((end < 0 ? unread() : end - position_) > kMaxLineBytes) {
        fail(QStringLiteral("a line is longer than %1 bytes").arg(kMaxLineBytes));
    }
    if (end < 0) {
        return std::nullopt;
    }
    if (state_ == State::statusLine || state_ == State::headerLines || state_ == State::trailerLines) {
        // Head bytes include the line end. Chunk-size and chunk-end lines do not count toward
        // kMaxHeadBytes.
        headBytes_ += end + 1 - position_;
        if (headBytes_ > kMaxHeadBytes) {
            fail(QStringLiteral("the head is longer than %1 bytes").arg(kMaxHeadBytes));
        }
    }
    QByteArray line = buffer_.sliced(position_, end - position_);
    position_ = end + 1;
    // Only a CR just before the LF is removed, so bare LF lines are accepted as well.
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return line;
}

// Other protocols are told apart from the first bytes, before a line ends.
void HttpResponseReader::checkStatusLinePrefix() const {
    const qsizetype length = std::min(unread(), kStatusLinePrefix.size());
    // Compares only as many bytes as have arrived: "HT" passes and waits, while "HX" fails at
    // once.
    if (QByteArrayView(buffer_).sliced(position_, length) != QByteArrayView(kStatusLinePrefix).first(length)) {
        fail(QStringLiteral("no status line"));
    }
}

void HttpResponseReader::readStatusLine(const QByteArray &line) {
    const QByteArrayView view(line);
    // "HTTP/1.1 200 OK" passes, with a version digit at 7, a space at 8, "200" at 9 to 11 and a
    // space at 12. "HTTP/1.1 2000" fails, because index 12 holds a digit.
    const bool wellFormed = line.size() >= kStatusLineMinLength && view.startsWith("HTTP/1.") &&
                            isDigits(view.sliced(7, 1)) && line.at(8) == ' ' &&
                            isDigits(view.sliced(kStatusCodeAt, 3)) &&
                            (line.size() == kStatusLineMinLength || line.at(kStatusLineMinLength) == ' ');
    const int status = wellFormed ? view.sliced(kStatusCodeAt, 3).toInt() : 0;
    // Malformed lines map to 0, so one check rejects them together with the codes 000 to 099.
    if (status < kFirstStatus) {
        fail(QStringLiteral("a malformed status line"));
    }
    // A new status line replaces the status and headers of any interim answer.
    response_ = HttpResponse{status, {}, {}};
    state_ = State::headerLines;
}

void HttpResponseReader::readHeaderLine(const QByteArray &line) {
    if (line.isEmpty()) {
        if (isInterim(response_.status)) {
            state_ = State::statusLine;
            // The count restarts, so each head after an interim answer gets its own kMaxHeadBytes.
            headBytes_ = 0;
        } else if (part_ == HttpAnswerPart::head) {
            state_ = State::complete;
        } else {
            startBody();
        }
        return;
    }
    const qsizetype colon = line.indexOf(':');
    // A colon at index 0, or no colon at all (-1), gives an empty name.
    const QByteArray name = colon > 0 ? line.first(colon) : QByteArray();
    if (name.isEmpty() || name.contains(' ') || name.contains('\t')) {
        fail(QStringLiteral("a header line without a name"));
    }
    // The value is the text after the first colon, trimmed. Repeated names are all kept, in order.
    response_.headers.append({name, line.mid(colon + 1).trimmed()});
}

void HttpResponseReader::startBody() {
    const std::optional<QByteArray> transferEncoding = response_.header("Transfer-Encoding");
    // 204 and 304 have no body, whatever their headers say.
    if (response_.status == kNoBodyStatus || response_.status == kNotModifiedStatus) {
        state_ = State::complete;
    } else if (transferEncoding) {
        // No other transfer coding was offered, so none can be read.
        if (transferEncoding->trimmed().toLower() != "chunked") {
            fail(QStringLiteral("a transfer coding other than chunked"));
        }
        state_ = State::chunkSize;
    } else if (response_.header("Content-Length")) {
        remaining_ = contentLength();
        state_ = remaining_ == 0 ? State::complete : State::sizedBody;
    } else {
        // With neither header, the body runs until the peer closes and close() completes it.
        state_ = State::bodyToClose;
    }
}

// Every Content-Length value (there may be several, or a list) must give the same length.
qint64 HttpResponseReader::contentLength() const {
    std::optional<qint64> length;
    for (const auto &[name, value] : response_.headers) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0) {
            continue;
        }
        for (const QByteArray &item : value.split(',')) {
            const QByteArray digits = item.trimmed();
            // A list such as "10, 10" gives 10. "10, 11", a second header with another value, an
            // empty item or a sign all fail.
            if (!isDigits(digits) || digits.size() > kMaxLengthDigits || (length && *length != digits.toLongLong())) {
                fail(QStringLiteral("a malformed Content-Length"));
            }
            length = digits.toLongLong();
        }
    }
    // length is set at this point: startBody calls this only when a Content-Length header exists,
    // and an empty value fails above for having no digits.
    if (*length > kMaxBodyBytes) {
        fail(QStringLiteral("the body is longer than %1 bytes").arg(kMaxBodyBytes));
    }
    return *length;
}

// The size in hexadecimal digits, then optional extensions after ";".
void HttpResponseReader::readChunkSize(const QByteArray &line) {
    const qsizetype extensions = line.indexOf(';');
    const QByteArray digits = (extensions < 0 ? line : line.first(extensions)).trimmed();
    // At most 15 hex digits fit in qint64, so toLongLong cannot overflow; the limit check below
    // still applies.
    if (!isHexDigits(digits) || digits.size() > kMaxChunkSizeDigits) {
        fail(QStringLiteral("a malformed chunk size"));
    }
    const qint64 size = digits.toLongLong(nullptr, hexBase);
    // Subtracting instead of adding avoids overflow. With 100 bytes of body already in, any size
    // above 16 MiB minus 100 fails.
    if (size > kMaxBodyBytes - response_.body.size()) {
        fail(QStringLiteral("the body is longer than %1 bytes").arg(kMaxBodyBytes));
    }
    remaining_ = size;
    // A zero-size chunk ends the data; trailer lines and an empty line follow it.
    state_ = size == 0 ? State::trailerLines : State::chunkData;
}

void HttpResponseReader::takeBodyBytes(qint64 count) {
    // The total is checked before copying, so the body never grows past kMaxBodyBytes.
    if (response_.body.size() + count > kMaxBodyBytes) {
        fail(QStringLiteral("the body is longer than %1 bytes").arg(kMaxBodyBytes));
    }
    response_.body.append(QByteArrayView(buffer_).sliced(position_, count));
    position_ += count;
}

} // namespace ks
