/*
 * Defines the five logger holders; each is kept for the run and hands out a logger from loggers.h
 * that it does not own.
 */
#include "ks_tidewell_app/src/utils/logger_providers.h"

#include "ks_tidewell_app/src/utils/loggers.h"

namespace tidewell {

namespace {

using LoggerFunction = ks::Logger &(*)();

// The function pointer is captured by value, and each build calls it and wraps the result with
// unowned, so releasing the instance never deletes the logger.
Provider<ks::Logger>::Create madeBy(LoggerFunction logger) {
    return [logger](ProviderRef &) { return unowned(logger()); };
}

} // namespace

const Provider<ks::Logger> domainLoggerProvider{QStringLiteral("domainLoggerProvider"), ProviderLifetime::keptForRun,
                                                madeBy(&domainLogger)};
const Provider<ks::Logger> dataLoggerProvider{QStringLiteral("dataLoggerProvider"), ProviderLifetime::keptForRun,
                                              madeBy(&dataLogger)};
const Provider<ks::Logger> libLoggerProvider{QStringLiteral("libLoggerProvider"), ProviderLifetime::keptForRun,
                                             madeBy(&libLogger)};
const Provider<ks::Logger> applicationLoggerProvider{QStringLiteral("applicationLoggerProvider"),
                                                     ProviderLifetime::keptForRun, madeBy(&applicationLogger)};
const Provider<ks::Logger> presentationLoggerProvider{QStringLiteral("presentationLoggerProvider"),
                                                      ProviderLifetime::keptForRun, madeBy(&presentationLogger)};

} // namespace tidewell
