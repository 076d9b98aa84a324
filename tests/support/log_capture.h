#pragma once

#include "ks_firmware_loader/src/logging/logger.h"

#include <QStringList>

namespace testing_support {

// Every record of a named logger, at every level, as "LEVEL message" lines.
class LogCapture {
public:
    explicit LogCapture(const QString &loggerName) : logger_(ks::Logger::get(loggerName)) {
        ks::Logger::setHierarchicalLoggingEnabled(true);
        logger_.setLevel(ks::LogLevel::finest);
        subscription_ = logger_.onRecord().listen([this](const ks::LogRecord &record) {
            lines.append(ks::logLevelName(record.level) + u' ' + record.message);
        });
    }

    ks::Logger &logger() { return logger_; }

    QStringList lines;

private:
    ks::Logger &logger_;
    ks::Subscription subscription_;
};

} // namespace testing_support
