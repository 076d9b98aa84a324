#pragma once

#include <QString>

namespace ks {

// How far a sweep has got: addresses in all, probes started, probes finished.
struct ScannerProgress {
    int total = 0;
    int sent = 0;
    int done = 0;

    bool operator==(const ScannerProgress &) const = default;
};

} // namespace ks
