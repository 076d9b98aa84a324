#pragma once

#include <QString>

namespace ks {

// Log levels in increasing order; the value orders them.
enum class LogLevel : int {
    finest = 300,
    finer = 400,
    fine = 500,
    config = 700,
    info = 800,
    warning = 900,
    severe = 1000,
    shout = 1200,
};

// "FINEST" ... "SHOUT".
QString logLevelName(LogLevel level);

} // namespace ks
