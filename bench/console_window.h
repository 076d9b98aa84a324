#pragma once

#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/mic/mic_target.h"

#include <QQmlApplicationEngine>

#include <memory>

// The microphone's service console in a window of its own, as the connected panel shows it:
// from its construction until its end it shows everything the target receives.
class ConsoleWindow {
public:
    // Fails when the console cannot be loaded or does not listen to the target.
    explicit ConsoleWindow(const std::shared_ptr<ks::MicTarget> &target);
    ~ConsoleWindow();

    ConsoleWindow(const ConsoleWindow &) = delete;
    ConsoleWindow &operator=(const ConsoleWindow &) = delete;

private:
    tidewell::ProviderContainer container_;
    QQmlApplicationEngine engine_;
};
