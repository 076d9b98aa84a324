/*
 * Fetches the named logger and hooks one printer to it that writes warning-level and worse records
 * to standard error, with control characters in the message escaped.
 */
#include "bench_logger.h"

#include "ks_firmware_loader/src/text/control_escape.h"

#include <cstdio>

ks::Logger &benchLogger(const QString &name) {
    ks::Logger &logger = ks::Logger::get(name);
    // The static subscription is made on the first call only, so it listens to the logger named
    // then; later calls with other names get no printer.
    static const ks::Subscription printer = logger.onRecord().listen([](const ks::LogRecord &record) {
        if (record.level >= ks::LogLevel::warning) {
            std::fprintf(stderr, "%s %s\n", qPrintable(ks::logLevelName(record.level)), qPrintable(ks::escapeControlCharacters(record.message)));
        }
    });
    return logger;
}
