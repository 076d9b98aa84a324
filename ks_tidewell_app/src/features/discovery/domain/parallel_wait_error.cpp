/*
 * Builds the single message of a ParallelWaitError from the failures it gathers, and keeps the
 * failures themselves for callers to inspect.
 */
#include "ks_tidewell_app/src/features/discovery/domain/parallel_wait_error.h"

#include "ks_firmware_loader/src/async/error_text.h"

#include <QStringList>

namespace tidewell {

namespace {

QString messageOf(const std::vector<std::exception_ptr> &errors, int operations) {
    QStringList texts;
    for (const std::exception_ptr &error : errors) {
        texts.append(ks::errorText(error));
    }
    // For example, with two failures out of five, texts x and y: "2 of 5 failed: x; y".
    return QStringLiteral("%1 of %2 failed: %3")
        .arg(errors.size())
        .arg(operations)
        .arg(texts.join(QStringLiteral("; ")));
}

} // namespace

ParallelWaitError::ParallelWaitError(std::vector<std::exception_ptr> errors, int operations)
    : ks::Exception(messageOf(errors, operations)), errors_(std::move(errors)) {}

} // namespace tidewell
