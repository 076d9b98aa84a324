/*
 * Makes an HttpHook whose three callbacks write one fine-level log entry for each HTTP request,
 * response and error. Each entry names the URI through deviceUrlText.
 */
#include "ks_firmware_loader/src/http/uri_logging_hook.h"

#include "ks_firmware_loader/src/http/device_url.h"

#include <QStringList>

namespace ks {

namespace {

QString uriLine(const QUrl &uri) { return QStringLiteral("uri: ") + deviceUrlText(uri); }

// The lines are joined with newlines and end with one, so each event is a single log call.
void logLines(Logger &logger, const QStringList &lines) { logger.fine(lines.join(u'\n') + u'\n'); }

} // namespace

// Loggers live for the whole run, so the hook may keep its address.
HttpHook uriLoggingHook(Logger &logger) {
    Logger *const target = &logger;
    return HttpHook{
        [target](const QUrl &uri) {
            logLines(*target, {QStringLiteral("HTTP request"), uriLine(uri)});
        },
        [target](const QUrl &uri) {
            logLines(*target, {QStringLiteral("HTTP response"), uriLine(uri)});
        },
        [target](const QUrl &uri, const Exception &error) {
            QStringList lines{QStringLiteral("HTTP error"), uriLine(uri), error.toString()};
            // For an HttpStatusError, the answer's own URL is logged as a second uri line.
            if (const auto *status = dynamic_cast<const HttpStatusError *>(&error)) {
                lines.append(uriLine(status->responseUrl()));
            }
            logLines(*target, lines);
        },
    };
}

} // namespace ks
