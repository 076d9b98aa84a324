#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

#include <chrono>

namespace tidewell {

// How long the screens' own snack bars stay and how often screens try again; tests shrink them.
// Error snack bars keep ShowErrorService::kDisplayTime.
struct ScreenTimings {
    static constexpr std::chrono::milliseconds kSnackBarTime{4000};
    static constexpr std::chrono::milliseconds kExportSnackBarTime{5000};
    static constexpr std::chrono::milliseconds kFeedbackSnackBarTime{4000};
    // Online checks of a device after it has left its bootloader.
    static constexpr int kBootloaderExitOnlineAttempts = 20;

    // "No file selected", scan errors and the like.
    std::chrono::milliseconds snackBarTime = kSnackBarTime;
    // The export's path with "Copy path".
    std::chrono::milliseconds exportSnackBarTime = kExportSnackBarTime;
    // "User feedback submitted" and "User feedback could not be sent".
    std::chrono::milliseconds feedbackSnackBarTime = kFeedbackSnackBarTime;
    int bootloaderExitOnlineAttempts = kBootloaderExitOnlineAttempts;
};

using ScreenTimingsHolder = StateNotifier<ScreenTimings>;

// Kept for the whole run.
extern const Provider<ScreenTimingsHolder> screenTimingsProvider;

} // namespace tidewell
