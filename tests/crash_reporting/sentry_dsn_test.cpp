#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_dsn.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <gtest/gtest.h>

namespace {

using tidewell::SentryDsn;

const QString kKey = QStringLiteral("4f1a9c0d2b3e4f5a6b7c8d9e0f1a2b3c");

struct WellFormed {
    QString dsn;
    QString envelopeUrl;
};

TEST(SentryDsn, WellFormedDsnGivesTheEnvelopeAddressAndTheKeyOnlyInTheAuthHeader) {
    const WellFormed cases[] = {
        {QStringLiteral("https://%1@o1.ingest.example.io/42").arg(kKey),
         QStringLiteral("https://o1.ingest.example.io/api/42/envelope/")},
        {QStringLiteral("https://%1@reports.example.org:9000/base/7").arg(kKey),
         QStringLiteral("https://reports.example.org:9000/base/api/7/envelope/")},
        {QStringLiteral("http://%1@127.0.0.1:8080/3").arg(kKey), QStringLiteral("http://127.0.0.1:8080/api/3/envelope/")},
        {QStringLiteral("http://%1@localhost/3").arg(kKey), QStringLiteral("http://localhost/api/3/envelope/")},
    };
    for (const WellFormed &wellFormed : cases) {
        const SentryDsn dsn = SentryDsn::parse(wellFormed.dsn);
        EXPECT_EQ(dsn.envelopeUrl().toString(), wellFormed.envelopeUrl);
        EXPECT_FALSE(dsn.envelopeUrl().toString().contains(kKey));
        EXPECT_EQ(dsn.authHeader(), QStringLiteral("Sentry sentry_version=7, sentry_client=kestrin-tidewell.crash-client/"
                                                   "1.0.0, sentry_key=%1")
                                        .arg(kKey)
                                        .toLatin1());
    }
}

TEST(SentryDsn, MalformedDsnFailsWithoutQuotingItsKey) {
    const QString cases[] = {
        QStringLiteral("not an address"),
        QStringLiteral("https://o1.ingest.example.io/42"),
        QStringLiteral("https://%1@o1.ingest.example.io/42").arg(kKey.toUpper()),
        QStringLiteral("https://%1@o1.ingest.example.io/42").arg(kKey.left(31)),
        QStringLiteral("https://%1:secret@o1.ingest.example.io/42").arg(kKey),
        QStringLiteral("https://%1@o1.ingest.example.io/").arg(kKey),
        QStringLiteral("https://%1@o1.ingest.example.io/project").arg(kKey),
        QStringLiteral("https://%1@o1.ingest.example.io/42?x=1").arg(kKey),
        QStringLiteral("http://%1@o1.ingest.example.io/42").arg(kKey),
        QStringLiteral("ftp://%1@o1.ingest.example.io/42").arg(kKey),
    };
    for (const QString &malformed : cases) {
        try {
            SentryDsn::parse(malformed);
            ADD_FAILURE() << malformed.toStdString();
        } catch (const ks::ArgumentError &error) {
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Malformed DSN: "))) << error.message().toStdString();
            EXPECT_FALSE(error.toString().contains(kKey.left(31), Qt::CaseInsensitive)) << malformed.toStdString();
        }
    }
}

} // namespace
