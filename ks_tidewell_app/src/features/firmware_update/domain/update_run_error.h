#pragma once

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QStringList>

namespace tidewell {

// The end of an update run in which some targets failed: one line per target, in target order,
// "<address>: done" or "<address>: " + its error's text form.
class UpdateRunError : public ks::Exception {
public:
    UpdateRunError(QStringList outcomes, int failures);

    const QStringList &outcomes() const { return outcomes_; }

private:
    QStringList outcomes_;
};

} // namespace tidewell
