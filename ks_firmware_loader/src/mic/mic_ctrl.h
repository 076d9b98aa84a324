#pragma once

#include "ks_firmware_loader/src/logging/logger.h"
#include "ks_firmware_loader/src/mic/inactivity_wait.h"
#include "ks_firmware_loader/src/mic/mic_ctrl_results.h"
#include "ks_firmware_loader/src/mic/mic_target.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <chrono>
#include <functional>

namespace ks {

// The client of a microphone's text console on one open target. Each operation writes its
// command during the call and completes when the text received since then matches one of the
// command's reply patterns. A failing write, and a refused name, throw from the call itself.
// Neither owns nor closes the target; callers run the operations of one target one by one.
class MicCtrl {
public:
    static constexpr std::chrono::milliseconds kReplyTimeout{2000};
    static constexpr int kMaxNameLength = 16;
    static inline const QString kNoResponse = QStringLiteral("_debugCmd: no response (timeout)");

    // A cancelled token ends a waiting command with CancelledException.
    explicit MicCtrl(MicTarget &target, Logger &logger = Logger::silent(),
                     std::chrono::milliseconds replyTimeout = kReplyTimeout, CancelToken token = CancelToken());

    QCoro::Task<MicPingResult> ping();
    QCoro::Task<MicIpeiResult> dectId();
    QCoro::Task<MicPidResult> pid();
    QCoro::Task<MicNameResult> name();
    QCoro::Task<MicVersionResult> version();
    QCoro::Task<MicPrivacyModeResult> shadeon();
    QCoro::Task<MicRegionResult> region();
    QCoro::Task<MicBaseStationResult> baseStationId();
    QCoro::Task<MicBatteryResult> batteryLvl();
    QCoro::Task<MicHibernationResult> hibernation();
    QCoro::Task<MicHibernationResult> setHibernation(bool on);
    QCoro::Task<MicStatusResult> beep();
    QCoro::Task<MicStatusResult> ledTest();
    // 1 to 16 printable Latin-1 characters without a double quote.
    QCoro::Task<MicRenameResult> setName(const QString &name);
    // Fails with the cause itself, not wrapped in the operation's label.
    QCoro::Task<MicResetResult> reset();
    QCoro::Task<MicFileResult> fileExists();

private:
    template <typename Result>
    using Build = std::function<Result(const QStringList &groups)>;

    struct Command {
        QString label;
        QString text;
        QStringList patterns;
        bool wrapFailure = true;
    };

    template <typename Result>
    QCoro::Task<Result> run(const QString &logText, const Command &command, Build<Result> build);
    template <typename Result>
    QCoro::Task<Result> send(const Command &command, Build<Result> build);
    std::shared_ptr<InactivityWait<QStringList>> debugCmd(const QString &text, const QStringList &patterns);
    void checkName(const QString &name) const;

    MicTarget *target_;
    Logger *logger_;
    std::chrono::milliseconds replyTimeout_;
    CancelToken token_;
};

} // namespace ks
