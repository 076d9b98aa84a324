#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace tidewell {

// The address of a project at the crash-report service: scheme://publicKey@host[:port]/[prefix/]project.
// The key is a secret of the installation: it appears in the auth header and nowhere else.
class SentryDsn {
public:
    // Fails with ArgumentError for a malformed DSN; the message never quotes the DSN or its key.
    // Plain http is taken only for a loopback host, so the key never crosses a network in clear.
    static SentryDsn parse(const QString &text);

    // Where envelopes are posted.
    const QUrl &envelopeUrl() const { return envelopeUrl_; }
    // The value of the X-Sentry-Auth header.
    QByteArray authHeader() const;

private:
    SentryDsn(QString publicKey, QUrl envelopeUrl);

    QString publicKey_;
    QUrl envelopeUrl_;
};

} // namespace tidewell
