#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"

#include "ks_firmware_loader/src/logging/logger.h"

namespace tidewell {

// The holders of the five loggers; each lives for the whole run and gives the same logger on
// every read.
extern const Provider<ks::Logger> domainLoggerProvider;
extern const Provider<ks::Logger> dataLoggerProvider;
extern const Provider<ks::Logger> libLoggerProvider;
extern const Provider<ks::Logger> applicationLoggerProvider;
extern const Provider<ks::Logger> presentationLoggerProvider;

} // namespace tidewell
