#pragma once

#include "ks_firmware_loader/src/logging/logger.h"

namespace tidewell {

// The five loggers of the application; each is made on first read and the same object after.
ks::Logger &domainLogger();
ks::Logger &dataLogger();
ks::Logger &libLogger();
ks::Logger &applicationLogger();
ks::Logger &presentationLogger();

// Turns hierarchical logging on, sets the root to INFO and writes every record that reaches
// the root to the debug log. Runs once, before anything logs.
void setUpLogging();

// "[" time "] [" logger " " LEVEL "] " message, the time in local time with milliseconds and,
// when they are not zero, three more digits of microseconds. The message's control characters
// are escaped, so one record stays one line whatever text came from outside.
QString debugLogLine(const ks::LogRecord &record);

} // namespace tidewell
