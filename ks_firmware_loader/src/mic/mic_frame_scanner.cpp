#include "ks_firmware_loader/src/mic/mic_frame_scanner.h"

#include "ks_firmware_loader/src/mic/ledc.h"

namespace ks {

namespace {

constexpr char kFlag = '~';

} // namespace

QList<MicFrameScanner::Found> MicFrameScanner::scan(const QByteArray &chunk) {
    pending_ += chunk;
    QList<Found> found;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = pending_.indexOf(kFlag, from);
        if (open < 0) {
            pending_.clear();
            break;
        }
        const qsizetype close = pending_.indexOf(kFlag, open + 1);
        if (close < 0) {
            pending_.remove(0, open);
            break;
        }
        // An empty candidate, or one longer than any frame, is stray text: its closing flag may
        // open the next frame.
        if (close == open + 1 || close - open + 1 > kMaxFrameBytes) {
            from = close;
            continue;
        }
        try {
            found.append(MicDataFrame::fromBytes(LEDC::unpack(pending_.mid(open, close - open + 1))));
            from = close + 1;
        } catch (...) {
            found.append(std::current_exception());
            from = close;
        }
    }
    // An open frame that its closing flag would take past the cap is no frame, however the bytes
    // are cut into chunks.
    if (pending_.size() >= kMaxFrameBytes) {
        pending_.clear();
    }
    return found;
}

} // namespace ks
