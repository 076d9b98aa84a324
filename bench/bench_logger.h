#pragma once

#include "ks_firmware_loader/src/logging/logger.h"

// The benchmark's logger: its warnings and failures go to standard error, so a run that fails
// says why.
ks::Logger &benchLogger(const QString &name);
