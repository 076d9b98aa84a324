/*
 * Maps each log level to its upper-case name.
 */
#include "ks_firmware_loader/src/logging/log_level.h"

namespace ks {

QString logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::finest: return QStringLiteral("FINEST");
    case LogLevel::finer: return QStringLiteral("FINER");
    case LogLevel::fine: return QStringLiteral("FINE");
    case LogLevel::config: return QStringLiteral("CONFIG");
    case LogLevel::info: return QStringLiteral("INFO");
    case LogLevel::warning: return QStringLiteral("WARNING");
    case LogLevel::severe: return QStringLiteral("SEVERE");
    case LogLevel::shout: return QStringLiteral("SHOUT");
    }
    // Values between or outside the enumerators, such as static_cast<LogLevel>(600), fall through
    // the switch and come back as digits, "600".
    return QString::number(static_cast<int>(level));
}

} // namespace ks
