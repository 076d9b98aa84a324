/*
 * Drives the microphone's firmware update. Each step writes a message and completes with the first
 * received frame whose command it expects; otherwise it fails with MicFWUException after its
 * timeout. Entering update mode writes plain console text, while every other step encodes a
 * MicDataFrame and packs it with LEDC. sendAndReceive starts the wait before writing and cancels
 * it if the write throws, and each wait scans its chunks with a fresh MicFrameScanner. Between
 * steps the object keeps no state beyond the target, logger, timeouts and token.
 */
#include "ks_firmware_loader/src/mic/mic_fwu.h"

#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/mic/ledc.h"
#include "ks_firmware_loader/src/mic/mic_frame_scanner.h"
#include "ks_firmware_loader/src/mic/mic_fwu_exception.h"
#include "ks_firmware_loader/src/text/latin1.h"

#include <QStringList>

#include <utility>

namespace ks {

namespace {

// Sent raw, not as a frame, yet its reply is awaited as a startRemoteCtrlModeReply frame.
const QByteArray kEnterUpdateModeText = QByteArrayLiteral("remote debug on\r");

QString listText(const QList<MicCmd> &commands) {
    QStringList names;
    for (const MicCmd cmd : commands) {
        names.append(toString(cmd));
    }
    return u'[' + names.join(QStringLiteral(", ")) + u']';
}

// For example, bytes 0x7E 0x01 give "[126, 1]". It is used to log what arrived before a timeout.
QString decimalBytes(const QByteArray &bytes) {
    QStringList values;
    values.reserve(bytes.size());
    for (const char byte : bytes) {
        values.append(QString::number(static_cast<quint8>(byte)));
    }
    return u'[' + values.join(QStringLiteral(", ")) + u']';
}

// Holding the wait by value keeps it alive for as long as the task runs.
QCoro::Task<MicDataFrame> awaitFrame(std::shared_ptr<InactivityWait<MicDataFrame>> wait) {
    co_return co_await wait->result();
}

} // namespace

MicFWU::MicFWU(MicTarget &target, Logger &logger, MicFwuTimeouts timeouts, CancelToken token)
    : target_(&target), logger_(&logger), timeouts_(timeouts), token_(std::move(token)) {}

QCoro::Task<MicDataFrame> MicFWU::enterUpdateMode() {
    logger_->config(QStringLiteral("micfwu: enterUpdateMode"));
    return sendAndReceive(kEnterUpdateModeText, {MicCmd::startRemoteCtrlModeReply}, timeouts_.enterUpdateMode);
}

QCoro::Task<MicDataFrame> MicFWU::fileDownloadInit(quint32 size) {
    logger_->config(QStringLiteral("micfwu: fileDownloadInit, path: %1, size: %2").arg(kTransferPath).arg(size));
    return micFrameTransaction(MicDataFrame(MicCmd::fileDownloadReq, {qint64(size), kTransferPath}),
                               {MicCmd::fileDownloadReply}, timeouts_.fileDownloadInit);
}

QCoro::Task<MicDataFrame> MicFWU::fileDownloadData(quint32 seq, const QByteArray &bytes, quint16 length) {
    logger_->config(QStringLiteral("micfwu: fileDownloadData, seq: %1, len: %2").arg(seq).arg(length));
    // length goes in the field just before bytes; it is the integer from which a bytes field takes
    // its size.
    return micFrameTransaction(MicDataFrame(MicCmd::fileDownloadDataInd, {qint64(seq), qint64(length), bytes}),
                               {MicCmd::fileDownloadDataCfm}, timeouts_.fileDownloadData);
}

QCoro::Task<MicDataFrame> MicFWU::fileDownloadComplete(qint64 checksum) {
    logger_->config(QStringLiteral("micfwu: fileDownloadComplete, checksum: %1").arg(checksum));
    return micFrameTransaction(MicDataFrame(MicCmd::fileDownloadCompleteInd, {checksum}),
                               {MicCmd::fileDownloadCompleteCfm}, timeouts_.fileDownloadComplete);
}

QCoro::Task<MicDataFrame> MicFWU::fileRename() {
    logger_->config(QStringLiteral("micfwu: fileRename, old: %1, new: %2").arg(kTransferPath, kUpdatePath));
    // Renames kTransferPath to kUpdatePath on the microphone.
    return micFrameTransaction(MicDataFrame(MicCmd::fileRenameReq, {kTransferPath, kUpdatePath}),
                               {MicCmd::fileRenameReply}, timeouts_.fileRename);
}

QCoro::Task<MicDataFrame> MicFWU::exitUpdateMode() {
    logger_->config(QStringLiteral("micfwu: exitUpdateMode"));
    return micFrameTransaction(MicDataFrame(MicCmd::exitRemoteCtrlReq, {}), {MicCmd::exitRemoteCtrlReply},
                               timeouts_.exitUpdateMode);
}

QCoro::Task<MicDataFrame> MicFWU::micFrameTransaction(const MicDataFrame &frame, const QList<MicCmd> &expected,
                                                      std::chrono::milliseconds timeout) {
    logger_->fine(QStringLiteral("_micFrameTransaction, cmd: ") + toString(frame.cmd()));
    // toBytes throws here, during the call, when the values do not fit the command's payload.
    return sendAndReceive(LEDC::pack(frame.toBytes()), expected, timeout);
}

QCoro::Task<MicDataFrame> MicFWU::sendAndReceive(const QByteArray &bytes, const QList<MicCmd> &expected,
                                                 std::chrono::milliseconds timeout) {
    // Started first, so a reply arriving right after the write is scanned.
    auto wait = receiveMicDataFrame(expected, timeout);
    try {
        target_->port().write(bytes);
    } catch (...) {
        // Stops the wait that no task will await before the write failure reaches the caller.
        wait->cancel();
        throw;
    }
    return awaitFrame(std::move(wait));
}

std::shared_ptr<InactivityWait<MicDataFrame>> MicFWU::receiveMicDataFrame(const QList<MicCmd> &expected,
                                                                          std::chrono::milliseconds timeout) {
    Logger *logger = logger_;
    // A new scanner per wait, so part of a frame left over from an earlier step is not carried
    // over.
    auto scanner = std::make_shared<MicFrameScanner>();
    // A bad frame is reported once per wait.
    auto badFrameReported = std::make_shared<bool>(false);
    auto examine = [logger, expected, scanner, badFrameReported](const QByteArray &chunk,
                                                                 const QByteArray &) -> std::optional<MicDataFrame> {
        logger->finest(QStringLiteral("_receiveMicDataFrame, buf: ") + latin1::decode(chunk));
        const QList<MicFrameScanner::Found> found = scanner->scan(chunk);
        if (!found.isEmpty()) {
            logger->fine(QStringLiteral("_receiveMicDataFrame, match: ") + latin1::decode(chunk));
        }
        for (const MicFrameScanner::Found &candidate : found) {
            if (const auto *error = std::get_if<std::exception_ptr>(&candidate)) {
                // std::exchange sets the flag and returns its old value, so only the first bad
                // candidate is logged.
                if (!std::exchange(*badFrameReported, true)) {
                    logger->severe(QStringLiteral("_receiveMicDataFrame, bad frame skipped: ") + errorText(*error));
                }
                continue;
            }
            const MicDataFrame &frame = std::get<MicDataFrame>(candidate);
            // The first expected frame ends the wait; any later frames found in the same chunk are
            // dropped.
            if (expected.contains(frame.cmd())) {
                return frame;
            }
            // Frames of other commands are logged and skipped, and the wait goes on.
            logger->config(QStringLiteral("_receiveMicDataFrame, unexpected response: %1, expected one of: %2")
                               .arg(toString(frame.cmd()), listText(expected)));
        }
        return std::nullopt;
    };
    auto timeoutError = [logger](const QByteArray &received) {
        // Logs the bytes handed to the timeout as decimal values.
        logger->severe(decimalBytes(received));
        return std::make_exception_ptr(MicFWUException(kNoResponse));
    };
    return InactivityWait<MicDataFrame>::start(target_->stream(), std::move(examine), timeout, std::move(timeoutError),
                                               token_);
}

} // namespace ks
