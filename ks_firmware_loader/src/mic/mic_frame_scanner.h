#pragma once

#include "ks_firmware_loader/src/mic/mic_data_frame.h"

#include <QByteArray>
#include <QList>

#include <exception>
#include <variant>

namespace ks {

// Finds reply frames in the bytes a microphone sends: a flag byte, at least one other byte, a
// flag byte. Each byte is examined once, whatever the chunks; a frame still open at the end of a
// chunk waits for the next. A candidate that does not decode is taken for stray text that held a
// flag: its closing flag is tried again as the opening flag of the next frame.
class MicFrameScanner {
public:
    // Far beyond the longest frame on the link (a block of 256 bytes, all of them escaped); flags
    // included.
    static constexpr qsizetype kMaxFrameBytes = 4096;

    // A decoded frame, or the failure of a candidate that did not decode.
    using Found = std::variant<MicDataFrame, std::exception_ptr>;

    // Everything found in the bytes received so far that was not found before, in order.
    QList<Found> scan(const QByteArray &chunk);
    // The start of a frame still open.
    const QByteArray &pending() const { return pending_; }

private:
    QByteArray pending_;
};

} // namespace ks
