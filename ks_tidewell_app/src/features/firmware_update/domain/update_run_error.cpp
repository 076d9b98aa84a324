/*
 * Heads the per-target lines with the failed count, for example "2 of 5 updates failed:".
 */
#include "ks_tidewell_app/src/features/firmware_update/domain/update_run_error.h"

namespace tidewell {

UpdateRunError::UpdateRunError(QStringList outcomes, int failures)
    : ks::Exception(QStringLiteral("%1 of %2 updates failed:\n").arg(failures).arg(outcomes.size()) +
                    outcomes.join(u'\n')),
      outcomes_(std::move(outcomes)) {}

} // namespace tidewell
