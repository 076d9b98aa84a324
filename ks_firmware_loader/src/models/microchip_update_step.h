#pragma once

#include <QString>

namespace ks {

// The steps of a network device's update, in order.
enum class MicrochipUpdateStep {
    running,
    resetRun,
    bootloader,
    uploading,
    waiting,
    configuration,
    failure,
    connectionTimeout,
};

// "MicrochipUpdateStep.<name>".
QString toString(MicrochipUpdateStep step);

} // namespace ks
