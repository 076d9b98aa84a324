/*
 * Installs handleMessage as Qt's message handler for the guard's lifetime, using activeGuard to
 * reach the live guard. It records every message above debug and info level and still passes each
 * one to the handler it replaced. recordEngineWarnings adds the QML engine's errors as text, and
 * the destructor puts the earlier handler back.
 */
#include "qml_message_guard.h"

namespace {
// The message handler is a plain function, so it reaches the live guard through this.
QmlMessageGuard *activeGuard = nullptr;
} // namespace

QmlMessageGuard::QmlMessageGuard() : previousHandler_(qInstallMessageHandler(&QmlMessageGuard::handleMessage)) {
    activeGuard = this;
}

QmlMessageGuard::~QmlMessageGuard() {
    qInstallMessageHandler(previousHandler_);
    activeGuard = nullptr;
}

void QmlMessageGuard::recordEngineWarnings(const QList<QQmlError> &warnings) {
    for (const QQmlError &warning : warnings)
        messages_.append(warning.toString());
}

void QmlMessageGuard::handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (activeGuard != nullptr && type != QtDebugMsg && type != QtInfoMsg)
        activeGuard->messages_.append(message);
    if (activeGuard != nullptr && activeGuard->previousHandler_ != nullptr)
        activeGuard->previousHandler_(type, context, message);
}
