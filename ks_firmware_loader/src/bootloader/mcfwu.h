#pragma once

#include "ks_firmware_loader/src/async/broadcast_stream.h"
#include "ks_firmware_loader/src/async/cancellation.h"
#include "ks_firmware_loader/src/bootloader/cmd_id.h"
#include "ks_firmware_loader/src/bootloader/data_frame.h"
#include "ks_firmware_loader/src/bootloader/data_packer.h"
#include "ks_firmware_loader/src/logging/logger.h"
#include "ks_firmware_loader/src/models/boot_info.h"
#include "ks_firmware_loader/src/async/retry.h"

#include "ks_firmware_loader/src/async/completer.h"

#include <QCoro/QCoroTask>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace ks {

class CNAPSocket;

// Attempts and time-outs of the bootloader commands; tests shrink them.
struct McfwuTimings {
    RetryOptions retry{1, std::chrono::milliseconds(20), 0.25, std::chrono::seconds(2)};
    std::chrono::milliseconds resetRunTimeout{1000};
    int reserveAttempts = 5;
    std::chrono::milliseconds reserveTimeout{1000};
    int eraseAttempts = 5;
    std::chrono::milliseconds eraseTimeout{1000};
    int programAttempts = 5;
    std::chrono::milliseconds programTimeout{1000};
    int crcAttempts = 5;
    std::chrono::milliseconds crcTimeout{5000};
};

// One bootloader connection to one device over a CNAPSocket, which it switches to port 7263
// until it is closed. The owner runs one command at a time.
class MCFWU {
public:
    static constexpr int kRecordSize = 24;
    static constexpr int kRecordsPerFrame = 20;
    static constexpr quint16 kUnknownSid = 0xFFFF;
    static constexpr int kBootInfoAttempts = 40;
    static constexpr std::chrono::milliseconds kBootInfoTimeout{3000};

    // Cancelling the token ends the command in progress at once with CancelledException.
    MCFWU(CNAPSocket &socket, McfwuTimings timings, CancelToken token);
    explicit MCFWU(CNAPSocket &socket) : MCFWU(socket, McfwuTimings(), CancelToken()) {}
    ~MCFWU();

    void setLogger(Logger &logger) { logger_ = &logger; }
    const QHostAddress &ip() const;

    // Every failure but a cancel becomes TimeoutException "readBootInfo from <ip> timed out"; a
    // boot information that does not parse fails as it is. retryCountCB gets 1, 2, ... before
    // each retry.
    QCoro::Task<BootInfo> readBootInfo(int attempts = kBootInfoAttempts, std::function<void(int)> retryCountCB = {},
                                       std::chrono::milliseconds timeout = kBootInfoTimeout);
    // The SID of the boot information, for the commands that need one; old bootloaders (header
    // version 5 and below) have none, which fails with LoaderException.
    quint16 sidOf(const BootInfo &info) const;
    // No answer is expected: a time-out counts as success.
    QCoro::Task<> resetRun(quint16 sid);
    QCoro::Task<ResponseFrame> reserveDevice(quint16 sid);
    QCoro::Task<ResponseFrame> eraseFlash(quint16 sid);
    // Every failure becomes LoaderException "Program Flash error".
    QCoro::Task<ResponseFrame> programFlash(quint16 sid, QByteArray data);
    QCoro::Task<ResponseFrame> readProgramCrc(quint16 sid, QByteArray data);

    // Gives the socket back to CNAP; does not close it.
    void close();

    MCFWU(const MCFWU &) = delete;
    MCFWU &operator=(const MCFWU &) = delete;

private:
    // The command waiting for its answer.
    struct Pending {
        CmdID cmd;
        Completer<ResponseFrame> answer;
    };
    class PendingScope;

    void receive(const QByteArray &datagram);
    void answer(const ResponseFrame &response);
    void failPending(const std::exception_ptr &failure);
    void timeOut();
    QCoro::Task<ResponseFrame> transaction(const CmdFrame &frame, std::chrono::milliseconds timeout);
    QCoro::Task<ResponseFrame> executeCmd(CmdFrame frame, int attempts, std::chrono::milliseconds timeout,
                                          std::function<void(int)> retryCountCB = {});
    ResponseFrame verifyRxFrame(CmdID cmd, const ResponseFrame &response) const;

    CNAPSocket &socket_;
    McfwuTimings timings_;
    CancelToken token_;
    Logger *logger_ = &Logger::silent();
    DataPacker packer_;
    BroadcastStream<ResponseFrame> rx_;
    Subscription socketReceive_;
    // One listener and one deadline serve every command of the connection.
    Subscription rxListen_;
    QTimer deadline_;
    std::optional<Pending> pending_;
};

} // namespace ks
