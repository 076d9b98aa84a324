#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <exception>

namespace ks {

// A failure that callers may handle or retry. Its text form is what the screens show.
class Exception : public std::exception {
public:
    explicit Exception(QString message);

    const QString &message() const { return message_; }
    virtual QString toString() const;
    const char *what() const noexcept override;

private:
    QString message_;
    mutable QByteArray what_;
};

// A deadline passed before the answer came.
class TimeoutException : public Exception {
public:
    using Exception::Exception;
    QString toString() const override;
};

// A failure whose text form is its message alone, without the "Exception: " prefix.
class TextError : public Exception {
public:
    using Exception::Exception;
    QString toString() const override;
};

// A programming error: wrong argument, state or type. Never retried.
class ProgrammingError : public std::exception {
public:
    explicit ProgrammingError(QString message);

    const QString &message() const { return message_; }
    virtual QString toString() const = 0;
    const char *what() const noexcept override;

private:
    QString message_;
    mutable QByteArray what_;
};

class ArgumentError : public ProgrammingError {
public:
    using ProgrammingError::ProgrammingError;
    QString toString() const override;
};

// An index or length outside the data.
class RangeError : public ArgumentError {
public:
    using ArgumentError::ArgumentError;
    QString toString() const override;
};

// An operation that the object's state does not allow, such as a lookup that finds nothing.
class StateError : public ProgrammingError {
public:
    using ProgrammingError::ProgrammingError;
    QString toString() const override;
};

// A malformed or refused CNAP reply.
class KSDeviceException : public Exception {
public:
    using Exception::Exception;
};

class EmptySocketException : public KSDeviceException {
public:
    EmptySocketException();
};

// A failure of the bootloader protocol or of a network update, naming the device.
class LoaderException : public Exception {
public:
    LoaderException(QString message, QHostAddress address);

    const QHostAddress &address() const { return address_; }
    QString toString() const override;

private:
    QHostAddress address_;
};

// A checksum that did not match; carries no message.
class CrcException : public Exception {
public:
    CrcException();
    QString toString() const override;
};

// A firmware archive whose information entry is no UTF-8 text or names a type that is not
// hexadecimal.
class CuaFormatException : public Exception {
public:
    using Exception::Exception;
};

// A microphone frame that does not match its command's payload.
class MicDataException : public Exception {
public:
    using Exception::Exception;
};

// Bad framing on the microphone link.
class LEDCException : public Exception {
public:
    using Exception::Exception;
    QString toString() const override;
};

} // namespace ks
