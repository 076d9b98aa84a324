#pragma once

#include <QList>
#include <QQmlError>
#include <QStringList>
#include <QtGlobal>

// Collects every warning and error logged while it lives, so a test can fail on them.
class QmlMessageGuard {
public:
    QmlMessageGuard();
    ~QmlMessageGuard();
    QmlMessageGuard(const QmlMessageGuard &) = delete;
    QmlMessageGuard &operator=(const QmlMessageGuard &) = delete;

    void recordEngineWarnings(const QList<QQmlError> &warnings);
    const QStringList &messages() const { return messages_; }

private:
    static void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QStringList messages_;
    QtMessageHandler previousHandler_;
};
