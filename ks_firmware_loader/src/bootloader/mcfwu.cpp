/*
 * Runs bootloader commands against one device over a shared socket. The constructor puts the
 * socket in bootloader mode and feeds datagrams from the device's address through the packer into
 * rx_. One listener on rx_ completes the pending command when the echoed code matches, and one
 * precise deadline timer fails it on time-out. transaction installs the pending command, sends the
 * packed frame and waits. executeCmd wraps that in the retry policy and checks CRC and status, and
 * each public command picks its attempts and time-out from McfwuTimings and reshapes its failures.
 */
#include "ks_firmware_loader/src/bootloader/mcfwu.h"

#include "ks_firmware_loader/src/cnap/cnap_socket.h"
#include "ks_firmware_loader/src/checksum/crc.h"
#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/bootloader/return_code.h"

namespace ks {

namespace {

// Retries only failures whose dynamic type is TimeoutException or CrcException; any other
// Exception, such as a bad return code, ends the command at once.
bool isRetried(const Exception &failure) {
    return dynamic_cast<const TimeoutException *>(&failure) || dynamic_cast<const CrcException *>(&failure);
}

// Read as a raw byte rather than through cmd(), so a response with an unknown command code is just
// ignored instead of throwing here.
quint8 echoedCode(const ResponseFrame &response) { return static_cast<quint8>(response.header().at(0)); }

} // namespace

// Holds a transaction's command as the pending one until the transaction ends, however it ends.
class MCFWU::PendingScope {
public:
    // Installs the pending command and arms the shared deadline; the MCFWU holds one of each, so
    // only one scope may be alive at a time.
    PendingScope(MCFWU &owner, Pending pending, std::chrono::milliseconds timeout) : owner_(owner) {
        owner_.pending_ = std::move(pending);
        owner_.deadline_.start(timeout);
    }
    // Runs however transaction ends, whether by return, throw or destruction of its frame, so a
    // stale deadline never fails the next command.
    ~PendingScope() {
        owner_.deadline_.stop();
        owner_.pending_.reset();
    }
    PendingScope(const PendingScope &) = delete;
    PendingScope &operator=(const PendingScope &) = delete;

private:
    MCFWU &owner_;
};

MCFWU::MCFWU(CNAPSocket &socket, McfwuTimings timings, CancelToken token)
    : socket_(socket), timings_(timings), token_(std::move(token)) {
    socket_.setBootloader(true);
    socketReceive_ = socket_.stream().listen([this](const Datagram &datagram) {
        // An IPv4-mapped IPv6 source counts as the device's IPv4 address; datagrams from other
        // senders are ignored.
        if (datagram.address.isEqual(socket_.address(), QHostAddress::ConvertV4MappedToIPv4)) {
            receive(datagram.data);
        }
    });
    // A stream error fails the waiting command, and the stream's end fails it with StateError;
    // with nothing pending, both are dropped.
    rxListen_ = rx_.listen([this](const ResponseFrame &response) { answer(response); },
                           [this](const std::exception_ptr &failure) { failPending(failure); },
                           [this] { failPending(std::make_exception_ptr(StateError(QStringLiteral("No element")))); });
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
    // timeOut fails whichever command is pending when the timer fires.
    QObject::connect(&deadline_, &QTimer::timeout, [this] { timeOut(); });
}

MCFWU::~MCFWU() { close(); }

const QHostAddress &MCFWU::ip() const { return socket_.address(); }

void MCFWU::receive(const QByteArray &datagram) {
    std::optional<ResponseFrame> frame;
    try {
        frame = packer_.unpack(datagram);
    } catch (...) {
        // Not a frame: the waiting command runs into its time-out.
        return;
    }
    rx_.add(*frame);
}

void MCFWU::answer(const ResponseFrame &response) {
    // Only an answer to this command counts: a late answer to an earlier one is not taken for it.
    if (pending_ && echoedCode(response) == code(pending_->cmd)) {
        pending_->answer.complete(response);
    }
}

void MCFWU::failPending(const std::exception_ptr &failure) {
    if (pending_) {
        pending_->answer.completeError(failure);
    }
}

void MCFWU::timeOut() {
    // The text is built only for a time-out that happens.
    if (pending_) {
        failPending(std::make_exception_ptr(
            TimeoutException(QStringLiteral("%1 to %2 timed out").arg(text(pending_->cmd), ip().toString()))));
    }
}

void MCFWU::close() {
    // A second close, e.g. from the destructor after an explicit close, stops here.
    if (rx_.isClosed()) {
        return;
    }
    // Releases the socket and drops its subscription before closing rx_, so no datagram is added
    // to a closed stream.
    socket_.setBootloader(false);
    socketReceive_.cancel();
    rx_.close();
    logger_->config(QStringLiteral("Socketcontroller closed"));
}

QCoro::Task<ResponseFrame> MCFWU::transaction(const CmdFrame &frame, std::chrono::milliseconds timeout) {
    Completer<ResponseFrame> answered;
    // After close the Completer is already failed with StateError, so the wait below returns that
    // error.
    if (rx_.isClosed()) {
        answered.completeError(std::make_exception_ptr(StateError(QStringLiteral("No element"))));
    }
    const PendingScope pending(*this, Pending{frame.cmd(), answered}, timeout);
    const CancelWatch watch(
        token_, [answered]() mutable { answered.completeError(std::make_exception_ptr(CancelledException())); });
    // The pending command is installed before sending, so an answer that arrives straight after
    // the send is still matched to it.
    socket_.send(packer_.pack(frame));
    co_return co_await answered;
}

ResponseFrame MCFWU::verifyRxFrame(CmdID cmd, const ResponseFrame &response) const {
    // The CRC is checked before the status, so a corrupted frame fails the CRC check rather than
    // being read as a bad status.
    Crc16().verify(response.toByteList(true), response.crc());
    const ReturnCode status = response.status();
    if (status == ReturnCode::ok) {
        return response;
    }
    // Compared by text, so commandCRCError and programCRCError, which share "CRC_ERROR", both take
    // this branch.
    if (text(status) == QStringLiteral("CRC_ERROR")) {
        throw LoaderException(text(cmd) + QStringLiteral(": Return code is CRC ERROR"), ip());
    }
    // commandIgnored gets its own message only for reserveDevice; for other commands it falls
    // through to the generic one.
    if (status == ReturnCode::commandIgnored && cmd == CmdID::reserveDevice) {
        throw LoaderException(QStringLiteral("Target: %1, Reservation failed").arg(ip().toString()), ip());
    }
    // E.g. "ERASE_FLASH: Got non-zero return code, WRITE_ERROR (ReturnCode.writeError)".
    throw LoaderException(
        QStringLiteral("%1: Got non-zero return code, %2 (%3)").arg(text(cmd), text(status), toString(status)), ip());
}

QCoro::Task<ResponseFrame> MCFWU::executeCmd(CmdFrame frame, int attempts, std::chrono::milliseconds timeout,
                                             std::function<void(int)> retryCountCB) {
    const CmdID cmd = frame.cmd();
    int retries = 0;
    // Only the attempt count changes per command; the other retry settings are shared by all
    // commands.
    RetryOptions options = timings_.retry;
    options.maxAttempts = attempts;
    // Runs before each retry: with attempts 5, the log shows 4, 3, 2, 1 retries left, and
    // retryCountCB gets 1, 2, 3, 4.
    RetryPolicy policy(options, isRetried, [&](const Exception &) {
        logger_->fine(QStringLiteral("Target: %1, %2: Retrying...(%3)")
                          .arg(ip().toString(), text(cmd), QString::number(attempts - retries - 1)));
        ++retries;
        if (retryCountCB) {
            retryCountCB(retries);
        }
    });
    policy.token = token_;
    // Each attempt is a fresh transaction of the same frame, verified before the policy sees its
    // outcome.
    const auto attempt = [&]() -> QCoro::Task<ResponseFrame> {
        const ResponseFrame response = co_await transaction(frame, timeout);
        co_return verifyRxFrame(cmd, response);
    };
    try {
        co_return co_await retry(attempt, std::move(policy));
    } catch (const CrcException &mismatch) {
        throw LoaderException(text(cmd) + QStringLiteral(": ") + mismatch.toString(), ip());
    }
}

QCoro::Task<BootInfo> MCFWU::readBootInfo(int attempts, std::function<void(int)> retryCountCB,
                                          std::chrono::milliseconds timeout) {
    std::optional<ResponseFrame> response;
    try {
        // The SID is not known yet; it comes back in the boot information.
        CmdFrame request(kUnknownSid, CmdID::readBootInfo, {});
        response = co_await executeCmd(std::move(request), attempts, timeout, std::move(retryCountCB));
    } catch (const CancelledException &) {
        throw;
    } catch (...) {
        throw TimeoutException(QStringLiteral("readBootInfo from %1 timed out").arg(ip().toString()));
    }
    const BootInfo info = BootInfo::parse(response->data());
    // Boot information without a SID is accepted; only this log line is skipped.
    if (info.header.sid) {
        logger_->info(QStringLiteral("Target: %1, Received cmd: %2, SID: %3")
                          .arg(ip().toString(), text(response->cmd()), QString::number(*info.header.sid)));
    }
    co_return info;
}

quint16 MCFWU::sidOf(const BootInfo &info) const {
    if (!info.header.sid) {
        throw LoaderException(QStringLiteral("Boot information holds no SID"), ip());
    }
    return *info.header.sid;
}

// One attempt with its own time-out. A time-out returns normally after an info log, a cancel
// passes through, and any other failure is logged as severe and rethrown.
QCoro::Task<> MCFWU::resetRun(quint16 sid) {
    bool timedOut = false;
    try {
        CmdFrame request(sid, CmdID::resetRun, {});
        co_await executeCmd(std::move(request), 1, timings_.resetRunTimeout);
    } catch (const TimeoutException &) {
        timedOut = true;
    } catch (const CancelledException &) {
        throw;
    } catch (...) {
        logger_->severe(errorText(std::current_exception()));
        throw;
    }
    if (timedOut) {
        logger_->info(
            QStringLiteral("Target: %1, Timeout expected on: %2").arg(ip().toString(), text(CmdID::resetRun)));
    }
}

QCoro::Task<ResponseFrame> MCFWU::reserveDevice(quint16 sid) {
    CmdFrame request(sid, CmdID::reserveDevice, {});
    co_return co_await executeCmd(std::move(request), timings_.reserveAttempts, timings_.reserveTimeout);
}

QCoro::Task<ResponseFrame> MCFWU::eraseFlash(quint16 sid) {
    CmdFrame request(sid, CmdID::eraseFlash, {});
    co_return co_await executeCmd(std::move(request), timings_.eraseAttempts, timings_.eraseTimeout);
}

QCoro::Task<ResponseFrame> MCFWU::programFlash(quint16 sid, QByteArray data) {
    std::optional<ResponseFrame> response;
    try {
        CmdFrame request(sid, CmdID::programFlash, std::move(data));
        response = co_await executeCmd(std::move(request), timings_.programAttempts, timings_.programTimeout);
    } catch (const CancelledException &) {
        throw;
    } catch (...) {
        // The cause is dropped; only the target address travels with the error.
        throw LoaderException(QStringLiteral("Program Flash error"), ip());
    }
    co_return *response;
}

// The default crcTimeout of 5000 ms is five times that of the other commands.
QCoro::Task<ResponseFrame> MCFWU::readProgramCrc(quint16 sid, QByteArray data) {
    CmdFrame request(sid, CmdID::readProgramCRC, std::move(data));
    co_return co_await executeCmd(std::move(request), timings_.crcAttempts, timings_.crcTimeout);
}

} // namespace ks
