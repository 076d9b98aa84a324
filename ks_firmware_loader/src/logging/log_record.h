/*
 * One logged message with its level, text, the logger's full name and the time of logging.
 */
#pragma once

#include "ks_firmware_loader/src/logging/log_level.h"

#include <QString>

#include <chrono>

namespace ks {

struct LogRecord {
    LogLevel level;
    QString message;
    QString loggerName;
    std::chrono::system_clock::time_point time;
};

} // namespace ks
