#pragma once

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QUrl>

namespace ks {

// The connection could not be made, or broke before any answer came: refused, reset, closed,
// unreachable.
class HttpSocketError : public Exception {
public:
    using Exception::Exception;
};

// The whole answer did not arrive within the exchange limit.
class HttpTimeoutError : public TimeoutException {
public:
    using TimeoutException::TimeoutException;
};

// TCP was not connected within the connect time-out.
class HttpConnectTimeoutError : public HttpTimeoutError {
public:
    using HttpTimeoutError::HttpTimeoutError;
};

// The peer answered, but not with a whole HTTP/1.x answer: other bytes, broken framing, or a
// body cut short.
class HttpProtocolError : public Exception {
public:
    using Exception::Exception;
};

// An answer whose status the client was told not to accept; carries the answering URI.
class HttpStatusError : public Exception {
public:
    HttpStatusError(int status, QUrl responseUrl);

    int status() const { return status_; }
    const QUrl &responseUrl() const { return responseUrl_; }

private:
    int status_;
    QUrl responseUrl_;
};

} // namespace ks
