/*
 * Parses and checks a DSN, then keeps only its public key and the envelope address derived from
 * it. parse runs its checks in order: a valid address with a host, the scheme, the user part, no
 * query or fragment, then the project number. Each failure is thrown through malformed with a
 * fixed reason. authHeader builds the header value from the kept key.
 */
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_dsn.h"

#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_sdk.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace tidewell {

namespace {

const QString kSecureScheme = QStringLiteral("https");
const QString kPlainScheme = QStringLiteral("http");
const QString kLocalHostName = QStringLiteral("localhost");
constexpr int kProtocolVersion = 7;

bool isPublicKey(const QString &text) {
    static const QRegularExpression publicKey(QStringLiteral("^[0-9a-f]{32}$"));
    return publicKey.match(text).hasMatch();
}

bool isLoopbackHost(const QString &host) {
    return host == kLocalHostName || QHostAddress(host).isLoopback();
}

[[noreturn]] void malformed(const QString &reason) { throw ks::ArgumentError(QStringLiteral("Malformed DSN: ") + reason); }

void checkScheme(const QUrl &url) {
    if (url.scheme() == kSecureScheme) {
        return;
    }
    if (url.scheme() == kPlainScheme && isLoopbackHost(url.host())) {
        return;
    }
    malformed(QStringLiteral("the scheme must be https"));
}

// "/prefix/42" gives the prefix "/prefix" and the project "42".
std::pair<QString, QString> splitPath(const QString &path) {
    // For "/42" the prefix is empty and the project is "42".
    const qsizetype lastSlash = path.lastIndexOf(u'/');
    return {path.left(lastSlash), path.mid(lastSlash + 1)};
}

QUrl envelopeUrlOf(const QUrl &dsn, const QString &prefix, const QString &project) {
    QUrl url;
    url.setScheme(dsn.scheme());
    url.setHost(dsn.host());
    url.setPort(dsn.port());
    url.setPath(prefix + QStringLiteral("/api/") + project + QStringLiteral("/envelope/"));
    return url;
}

} // namespace

SentryDsn::SentryDsn(QString publicKey, QUrl envelopeUrl)
    : publicKey_(std::move(publicKey)), envelopeUrl_(std::move(envelopeUrl)) {}

SentryDsn SentryDsn::parse(const QString &text) {
    // StrictMode rejects addresses with characters that would need escaping instead of repairing
    // them.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        malformed(QStringLiteral("not an address with a host"));
    }
    checkScheme(url);
    // A password part is refused, just as a key of the wrong form is.
    if (!isPublicKey(url.userName()) || !url.password().isEmpty()) {
        malformed(QStringLiteral("the user part must be a public key of 32 lower-case hexadecimal digits"));
    }
    if (url.hasQuery() || url.hasFragment()) {
        malformed(QStringLiteral("no query or fragment is allowed"));
    }
    const auto [prefix, project] = splitPath(url.path());
    static const QRegularExpression projectNumber(QStringLiteral("^[0-9]+$"));
    // An empty path, or one that ends in a slash, leaves an empty project and fails here.
    if (!projectNumber.match(project).hasMatch()) {
        malformed(QStringLiteral("the path must end in the project number"));
    }
    return SentryDsn(url.userName(), envelopeUrlOf(url, prefix, project));
}

QByteArray SentryDsn::authHeader() const {
    return QStringLiteral("Sentry sentry_version=%1, sentry_client=%2, sentry_key=%3")
        .arg(kProtocolVersion)
        .arg(sentryClientName(), publicKey_)
        .toLatin1();
}

} // namespace tidewell
