#pragma once

#include "ks_firmware_loader/src/models/loader_progress.h"

namespace ks {

// How far a transfer has got, in percent from 0 to 100.
class UpdateProgress : public LoaderProgress {
public:
    UpdateProgress(QString target, double percent) : LoaderProgress(std::move(target)), percent_(percent) {}

    double percent() const { return percent_; }
    QString toString() const override;

protected:
    QString percentText() const;

private:
    double percent_;
};

} // namespace ks
