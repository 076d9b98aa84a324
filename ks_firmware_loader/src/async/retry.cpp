/*
 * Supplies retry's defaults and its backoff: delayFactor doubled per failure, scaled by random
 * jitter, then capped at maxDelay.
 */
#include "ks_firmware_loader/src/async/retry.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace ks {

bool retryAnyException(const Exception &) { return true; }

double systemRandom() { return QRandomGenerator::global()->generateDouble(); }

std::chrono::milliseconds retryDelay(const RetryOptions &options, int failedAttempts, double r) {
    const int exponent = std::min(failedAttempts, 31);
    // With delayFactor 200 ms and the first failure, r 0.5 gives 400 ms, while r 0 with factor
    // 0.25 gives 300 ms.
    const double jitter = 1.0 + options.randomizationFactor * (2.0 * r - 1.0);
    const double delay = static_cast<double>(options.delayFactor.count()) * std::ldexp(1.0, exponent) * jitter;
    const double capped = std::min(delay, static_cast<double>(options.maxDelay.count()));
    return std::chrono::milliseconds(std::llround(std::max(capped, 0.0)));
}

} // namespace ks
