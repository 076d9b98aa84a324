/*
 * Lists the update dialog's steps and gives each a text name through the loader's enum table. The
 * dialog model can then expose the current step to QML as a plain string, and toString gives the
 * qualified form.
 */
#pragma once

#include "ks_firmware_loader/src/text/enum_table.h"

#include <QString>

namespace tidewell {

// The update dialog's steps.
enum class MicUpdateState {
    fileExists,
    selectFile,
    fileSelected,
    transferring,
    hasTransferred,
    resetting,
    updateDone,
    updateFailed,
    none,
};

} // namespace tidewell

namespace ks {

template <>
struct EnumTable<tidewell::MicUpdateState> {
    // Supplies the type prefix of the qualified text that toString returns.
    static constexpr const char *type = "MicUpdateState";
    // Nine entries, one for each enumerator. A step added to the enum needs an entry here as well,
    // since its text comes only from this table.
    static constexpr std::array<EnumEntry<tidewell::MicUpdateState>, 9> entries{{
        {tidewell::MicUpdateState::fileExists, "fileExists"},
        {tidewell::MicUpdateState::selectFile, "selectFile"},
        {tidewell::MicUpdateState::fileSelected, "fileSelected"},
        {tidewell::MicUpdateState::transferring, "transferring"},
        {tidewell::MicUpdateState::hasTransferred, "hasTransferred"},
        {tidewell::MicUpdateState::resetting, "resetting"},
        {tidewell::MicUpdateState::updateDone, "updateDone"},
        {tidewell::MicUpdateState::updateFailed, "updateFailed"},
        {tidewell::MicUpdateState::none, "none"},
    }};
};

} // namespace ks

namespace tidewell {

// "MicUpdateState.<name>".
inline QString toString(MicUpdateState state) { return ks::enumText(state); }

} // namespace tidewell
