#include "ks_firmware_loader/src/http/uri_logging_hook.h"

#include "ks_firmware_loader/src/http/device_url.h"

#include <QStringList>

namespace ks {

namespace {

QString uriLine(const QUrl &uri) { return QStringLiteral("uri: ") + deviceUrlText(uri); }

void logLines(Logger *logger, const QStringList &lines) { logger->fine(lines.join(u'\n') + u'\n'); }

} // namespace

HttpHook uriLoggingHook(Logger *logger) {
    if (!logger) {
        return {};
    }
    return HttpHook{
        [logger](const QUrl &uri) {
            logLines(logger, {QStringLiteral("HTTP request"), uriLine(uri)});
        },
        [logger](const QUrl &uri) {
            logLines(logger, {QStringLiteral("HTTP response"), uriLine(uri)});
        },
        [logger](const QUrl &uri, const Exception &error) {
            QStringList lines{QStringLiteral("HTTP error"), uriLine(uri), error.toString()};
            if (const auto *status = dynamic_cast<const HttpStatusError *>(&error)) {
                lines.append(uriLine(status->responseUrl()));
            }
            logLines(logger, lines);
        },
    };
}

} // namespace ks
