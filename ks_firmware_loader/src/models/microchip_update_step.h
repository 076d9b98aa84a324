/*
 * Lists the steps of a network device's update and registers them in the enumeration table. The
 * shared text and lookup helpers read that table, which makes a step's text form
 * "MicrochipUpdateStep.<name>".
 */
#pragma once

#include "ks_firmware_loader/src/text/enum_table.h"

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

// The type text and these row names are what enumText, enumName and enumFromName read. A step
// added to the enumeration needs its row here as well, with the array size raised to match;
// otherwise enumText of it fails with StateError "No element".
template <>
struct EnumTable<MicrochipUpdateStep> {
    static constexpr const char *type = "MicrochipUpdateStep";
    static constexpr std::array<EnumEntry<MicrochipUpdateStep>, 8> entries{{
        {MicrochipUpdateStep::running, "running"},
        {MicrochipUpdateStep::resetRun, "resetRun"},
        {MicrochipUpdateStep::bootloader, "bootloader"},
        {MicrochipUpdateStep::uploading, "uploading"},
        {MicrochipUpdateStep::waiting, "waiting"},
        {MicrochipUpdateStep::configuration, "configuration"},
        {MicrochipUpdateStep::failure, "failure"},
        {MicrochipUpdateStep::connectionTimeout, "connectionTimeout"},
    }};
};

// "MicrochipUpdateStep.<name>".
inline QString toString(MicrochipUpdateStep step) { return enumText(step); }

} // namespace ks
