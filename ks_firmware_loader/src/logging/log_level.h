/*
 * Defines the ordered log levels and pairs each with its upper-case name in an EnumTable under the
 * type name "Level".
 */
#pragma once

#include "ks_firmware_loader/src/text/enum_table.h"

#include <QString>

namespace ks {

// Log levels in increasing order; the value orders them.
enum class LogLevel : int {
    // The numbers leave gaps, such as 600 and 1100, and only their order matters: isLoggable
    // compares them as ints.
    finest = 300,
    finer = 400,
    fine = 500,
    config = 700,
    info = 800,
    warning = 900,
    severe = 1000,
    shout = 1200,
};

template <>
struct EnumTable<LogLevel> {
    static constexpr const char *type = "Level";
    static constexpr std::array<EnumEntry<LogLevel>, 8> entries{{
        {LogLevel::finest, "FINEST"},
        {LogLevel::finer, "FINER"},
        {LogLevel::fine, "FINE"},
        {LogLevel::config, "CONFIG"},
        {LogLevel::info, "INFO"},
        {LogLevel::warning, "WARNING"},
        {LogLevel::severe, "SEVERE"},
        {LogLevel::shout, "SHOUT"},
    }};
};

// "FINEST" ... "SHOUT".
inline QString logLevelName(LogLevel level) { return enumName(level); }

} // namespace ks
