#pragma once

#include <QString>

namespace ks {

// The layout revision of a configuration file. Callers compare the fields; there is no equality.
struct ConfigRevision {
    bool isDev = false;
    // 0..255 from a file header, 0..0x7FFF from a layout descriptor.
    int value = 0;

    // Hexadecimal, filled to 3 digits with "0" and to 4 with "8" for isDev, else "0": "8012".
    QString toString() const;
};

} // namespace ks
