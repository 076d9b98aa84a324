/*
 * Gives each failure type its text form, mostly a type prefix followed by the message, and what()
 * returns that same text as UTF-8 bytes.
 */
#include "ks_firmware_loader/src/async/exceptions.h"

namespace ks {

Exception::Exception(QString message) : message_(std::move(message)) {}

QString Exception::toString() const { return QStringLiteral("Exception: ") + message_; }

const char *Exception::what() const noexcept {
    // The bytes live in the mutable member so the returned pointer outlives this call, and
    // rebuilding them from toString lets each subclass's prefix show up.
    what_ = toString().toUtf8();
    return what_.constData();
}

QString TimeoutException::toString() const { return QStringLiteral("TimeoutException: ") + message(); }

// No prefix: a message "x" reads just "x".
QString TextError::toString() const { return message(); }

ProgrammingError::ProgrammingError(QString message) : message_(std::move(message)) {}

const char *ProgrammingError::what() const noexcept {
    what_ = toString().toUtf8();
    return what_.constData();
}

QString ArgumentError::toString() const { return QStringLiteral("Invalid argument(s): ") + message(); }

QString RangeError::toString() const { return QStringLiteral("RangeError: ") + message(); }

QString StateError::toString() const { return QStringLiteral("Bad state: ") + message(); }

// KSDeviceException keeps the base toString, so this reads "Exception: Datagram empty".
EmptySocketException::EmptySocketException() : KSDeviceException(QStringLiteral("Datagram empty")) {}

LoaderException::LoaderException(QString message, QHostAddress address)
    : Exception(std::move(message)), address_(std::move(address)) {}

QString LoaderException::toString() const {
    // The address's text comes first: a device's address and "timeout" read "LoaderException for
    // <address>: timeout".
    return QStringLiteral("LoaderException for %1: %2").arg(address_.toString(), message());
}

// The message is empty; toString below gives the bare type name instead.
CrcException::CrcException() : Exception(QString()) {}

QString CrcException::toString() const { return QStringLiteral("CrcException"); }

QString LEDCException::toString() const { return QStringLiteral("LEDCException: ") + message(); }

} // namespace ks
