/*
 * Gives the client's one name and version both as a "name/version" string and as a JSON object
 * with name and version keys.
 */
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_sdk.h"

namespace tidewell {

namespace {
const QString kSdkName = QStringLiteral("kestrin-tidewell.crash-client");
const QString kSdkVersion = QStringLiteral("1.0.0");
} // namespace

QString sentryClientName() { return kSdkName + u'/' + kSdkVersion; }

QJsonObject sentrySdkJson() {
    return QJsonObject{{QStringLiteral("name"), kSdkName}, {QStringLiteral("version"), kSdkVersion}};
}

} // namespace tidewell
