#pragma once

#include "ks_firmware_loader/src/models/update_progress.h"

namespace ks {

// Progress of one firmware file of a network update. fileIndex counts archive entries from 0,
// the information entry included; fileCount counts firmware files only.
class MicrochipUpdateProgress : public UpdateProgress {
public:
    MicrochipUpdateProgress(QString target, double percent, int fileIndex, int fileCount)
        : UpdateProgress(std::move(target), percent), fileIndex_(fileIndex), fileCount_(fileCount) {}

    int fileIndex() const { return fileIndex_; }
    int fileCount() const { return fileCount_; }
    QString toString() const override;

private:
    int fileIndex_;
    int fileCount_;
};

} // namespace ks
