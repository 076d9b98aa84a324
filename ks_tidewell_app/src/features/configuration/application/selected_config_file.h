#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"

#include "ks_firmware_loader/src/models/config_file.h"

#include <optional>

namespace tidewell {

// The bytes a configuration run sends, kept for the whole run so that they outlive the service.
// A checked file waits as pending until it is chosen, so a file checked and then cancelled in
// its dialog is never sent.
class SelectedConfigFile {
public:
    const std::optional<ks::ConfigFile> &chosen() const { return chosen_; }
    const std::optional<ks::ConfigFile> &pending() const { return pending_; }

    void setPending(ks::ConfigFile file) { pending_ = std::move(file); }
    // The pending file becomes the chosen one; without one the choice stays as it was.
    void choosePending();
    void clear();

private:
    std::optional<ks::ConfigFile> chosen_;
    std::optional<ks::ConfigFile> pending_;
};

// Kept for the whole run.
extern const Provider<SelectedConfigFile> selectedConfigFileProvider;

} // namespace tidewell
