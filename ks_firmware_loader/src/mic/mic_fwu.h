#pragma once

#include "ks_firmware_loader/src/logging/logger.h"
#include "ks_firmware_loader/src/mic/inactivity_wait.h"
#include "ks_firmware_loader/src/mic/mic_data_frame.h"
#include "ks_firmware_loader/src/mic/mic_target.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <chrono>

namespace ks {

// How long each file-transfer command waits for its reply after the last received chunk.
struct MicFwuTimeouts {
    std::chrono::milliseconds enterUpdateMode{2000};
    std::chrono::milliseconds fileDownloadInit{2000};
    std::chrono::milliseconds fileDownloadData{5000};
    std::chrono::milliseconds fileDownloadComplete{2000};
    std::chrono::milliseconds fileRename{5000};
    std::chrono::milliseconds exitUpdateMode{2000};
};

// The file-transfer commands of a microphone's remote control mode: each writes one frame during
// the call and completes with the first reply frame of an expected command found in everything
// received since. A failing write throws from the call.
class MicFWU {
public:
    static inline const QString kTransferPath = QStringLiteral("/xfer.dat");
    static inline const QString kUpdatePath = QStringLiteral("/update.cyacd");
    static inline const QString kNoResponse = QStringLiteral("_receiveMicDataFrame: no response (timeout)");

    // A cancelled token ends a waiting command with CancelledException.
    MicFWU(MicTarget &target, Logger &logger, MicFwuTimeouts timeouts = {}, CancelToken token = CancelToken());

    // Sends the console text "remote debug on"; the reply is a frame.
    QCoro::Task<MicDataFrame> enterUpdateMode();
    QCoro::Task<MicDataFrame> fileDownloadInit(quint32 size);
    QCoro::Task<MicDataFrame> fileDownloadData(quint32 seq, const QByteArray &bytes, quint16 length);
    // A checksum beyond 32 bits fails as a field out of range.
    QCoro::Task<MicDataFrame> fileDownloadComplete(qint64 checksum);
    QCoro::Task<MicDataFrame> fileRename();
    QCoro::Task<MicDataFrame> exitUpdateMode();

private:
    QCoro::Task<MicDataFrame> micFrameTransaction(const MicDataFrame &frame, const QList<MicCmd> &expected,
                                                  std::chrono::milliseconds timeout);
    QCoro::Task<MicDataFrame> sendAndReceive(const QByteArray &bytes, const QList<MicCmd> &expected,
                                             std::chrono::milliseconds timeout);
    std::shared_ptr<InactivityWait<MicDataFrame>> receiveMicDataFrame(const QList<MicCmd> &expected,
                                                                      std::chrono::milliseconds timeout);

    MicTarget *target_;
    Logger *logger_;
    MicFwuTimeouts timeouts_;
    CancelToken token_;
};

} // namespace ks
