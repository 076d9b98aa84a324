#pragma once

#include "ks_firmware_loader/src/logging/log_level.h"

#include <QString>

namespace tidewell {

// The severity of an event or breadcrumb as the crash-report service names it.
enum class SentryLevel { debug, info, warning, error, fatal };

// "debug" ... "fatal", as the service's protocol spells them.
QString sentryLevelName(SentryLevel level);

// SHOUT is fatal, SEVERE an error, WARNING a warning, INFO info, and everything below debug.
SentryLevel sentryLevelOf(ks::LogLevel level);

} // namespace tidewell
