/*
 * Lists the states a device can be in and gives ks::EnumTable the text of each.
 */
#pragma once

#include "ks_firmware_loader/src/text/enum_table.h"

#include <QString>

namespace tidewell {

// The state of a device in the table.
enum class DeviceStatus {
    offline,
    online,
    bootloader,
    fail,
    updating,
    configuration,
    // unknown is what a new DeviceDB holds.
    unknown,
};

} // namespace tidewell

template <>
struct ks::EnumTable<tidewell::DeviceStatus> {
    static constexpr const char *type = "DeviceStatus";
    // One entry per enumerator, seven in all, each with its enumerator's own name; a new state
    // needs an entry here and the count raised.
    static constexpr std::array<EnumEntry<tidewell::DeviceStatus>, 7> entries{{
        {tidewell::DeviceStatus::offline, "offline"},
        {tidewell::DeviceStatus::online, "online"},
        {tidewell::DeviceStatus::bootloader, "bootloader"},
        {tidewell::DeviceStatus::fail, "fail"},
        {tidewell::DeviceStatus::updating, "updating"},
        {tidewell::DeviceStatus::configuration, "configuration"},
        {tidewell::DeviceStatus::unknown, "unknown"},
    }};
};

namespace tidewell {

// "DeviceStatus.<name>".
inline QString toString(DeviceStatus status) { return ks::enumText(status); }

} // namespace tidewell
