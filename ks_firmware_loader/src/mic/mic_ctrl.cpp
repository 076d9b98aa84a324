/*
 * Drives a microphone's text console. Each public operation builds a Command (a label, the console
 * text and its reply patterns) plus a builder that turns the matched groups into a result record.
 * run logs and hands over to send, which calls debugCmd and then awaitReply. debugCmd starts an
 * InactivityWait on the target's stream and then writes the text; awaitReply waits for the groups
 * and wraps failures with the label. The patterns are tried in order on each received window, and
 * the first match wins.
 */
#include "ks_firmware_loader/src/mic/mic_ctrl.h"

#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/mic/mic_ctrl_exception.h"
#include "ks_firmware_loader/src/text/ecma_regex.h"
#include "ks_firmware_loader/src/text/latin1.h"

#include <algorithm>

namespace ks {

namespace {

const QString kNotAvailable = QStringLiteral("n/a");
// Every command line ends with a lone carriage return, which debugCmd appends.
const QString kLineEnd = QStringLiteral("\r");

// ping's reply is matched as this unknown-command line; group 1 is the command as echoed.
const QString kPingPattern = QStringLiteral("!! Unknown command: (.*) !!");
const QString kIpeiPattern = QStringLiteral("IdNumber\\(RFPI\\/IPEI\\) = (.{2}-.{2}-.{2}-.{2}-.{2})");
const QString kPidPattern = QStringLiteral("SysID: (.{2}:.{2}:.{2}:.{2})");
const QString kNamePattern = QStringLiteral("<<< Handset name: (.*) >>>");
const QStringList kModelNames{QStringLiteral("Pelarine"), QStringLiteral("Lorvi")};
const QString kShadeonPattern = QStringLiteral("==== Shadeon Mode (.) ====");
const QString kRegionPattern = QStringLiteral(">>> DECT mode = (.*) <<<");
const QString kRfpiPattern = QStringLiteral("RFPI: (.{2}-.{2}-.{2}-.{2}-.{2})");
const QString kNotLockedPattern = QStringLiteral("Not locked to any base station");
const QString kBatteryPattern = QStringLiteral("Battery level is (GOOD|LOW|VERY LOW) \\((\\d+) mV\\)");
const QString kWatchdogPattern = QStringLiteral("Activity Watchdog (ENABLED|DISABLED)");
const QString kBeepPattern = QStringLiteral("Called Beep\\(1000, 500, 3\\)");
// The empty pattern matches any text, so ledTest completes at the first examination of the window
// after its write.
const QString kAnyText;
// Two lines, each giving handset_name with an address of 4 to 8 characters. setName reads group 1
// as the old name and group 2 as the new one.
const QString kRenamePattern = QStringLiteral("handset_name \t\\[0x.{4,8}\\]\t= (.*)\t:.*\r\n"
                                              "  handset_name \t\\[0x.{4,8}\\]\t= (.*)\t:");
// The dots after the group are not escaped, so they match any three characters; group 1 is always
// the literal text.
const QString kResetPattern = QStringLiteral("(Resetting MCU)...");
// "[\s\S]" is the dot that also matches line terminators.
const QString kDirectoryPattern = QStringLiteral("<<< Begin Directory Listing >>>[\\s\\S]*?"
                                                 "(?:(\\d+) (update\\.cyacd)\\r\\n)?<<< End Directory Listing >>>");
const QString kWatchdogEnabled = QStringLiteral("ENABLED");

// Groups: the model, which is one of kModelNames, and a version made of any one character, digits,
// a dot and digits, e.g. "v1.23".
QString versionPattern() {
    return QStringLiteral("\\*\\*\\* (") + kModelNames.join(u'|') + QStringLiteral(") Firmware (.\\d+\\.\\d+) \\*\\*\\*");
}

// Groups 1 to n of the match, an absent group as "n/a".
QStringList groupsOf(const QRegularExpressionMatch &match) {
    QStringList groups;
    // The count comes from the pattern, so a pattern with no groups, such as kNotLockedPattern,
    // yields an empty list.
    const int count = match.regularExpression().captureCount();
    for (int i = 1; i <= count; ++i) {
        groups.append(match.hasCaptured(i) ? match.captured(i) : kNotAvailable);
    }
    return groups;
}

// An absent group counts as 0; toLongLong also gives 0 for text that is not a number.
qint64 decimal(const QString &digits) { return digits == kNotAvailable ? 0 : digits.toLongLong(); }

// One byte per character: the low 8 bits of its code.
QByteArray lowBytes(const QString &text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        // A character above U+00FF loses its high bits. checkName keeps names inside Latin-1, so a
        // name is sent as typed.
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return bytes;
}

bool isPrintableLatin1(QChar c) {
    const char16_t code = c.unicode();
    // Rejects C0 controls such as CR and LF, rejects DEL, and rejects the C1 range 0x80 to 0x9F.
    return (code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF);
}

// The parameters are taken by value because the coroutine frame outlives the caller's Command,
// which is often a temporary.
template <typename Result>
QCoro::Task<Result> awaitReply(std::shared_ptr<InactivityWait<QStringList>> wait, QString label, bool wrapFailure,
                               std::function<Result(const QStringList &)> build) {
    QStringList groups;
    try {
        groups = co_await wait->result();
    } catch (const CancelledException &) {
        // Cancellation passes through unwrapped, so callers can tell it apart from a failed
        // command.
        throw;
    } catch (...) {
        if (!wrapFailure) {
            throw;
        }
        // For example, a timeout in dectId becomes a MicCtrlException whose message begins
        // "dectId: ".
        throw MicCtrlException(label + QStringLiteral(": ") + errorMessage(std::current_exception()));
    }
    // build runs outside the try, so a failure inside it is not wrapped.
    co_return build(groups);
}

} // namespace

// Keeps pointers only: the target and the logger must outlive this object and every task it has
// returned.
MicCtrl::MicCtrl(MicTarget &target, Logger &logger, std::chrono::milliseconds replyTimeout, CancelToken token)
    : target_(&target), logger_(&logger), replyTimeout_(replyTimeout), token_(std::move(token)) {}

template <typename Result>
QCoro::Task<Result> MicCtrl::run(const QString &logText, const Command &command, Build<Result> build) {
    logger_->config(QStringLiteral("micctrl: ") + logText);
    // setName calls send directly, so it can log its own text and check the name first.
    return send<Result>(command, std::move(build));
}

template <typename Result>
QCoro::Task<Result> MicCtrl::send(const Command &command, Build<Result> build) {
    // The write happens in debugCmd during this call; only the wait for the reply is left to the
    // returned task.
    auto wait = debugCmd(command.text, command.patterns);
    return awaitReply<Result>(std::move(wait), command.label, command.wrapFailure, std::move(build));
}

std::shared_ptr<InactivityWait<QStringList>> MicCtrl::debugCmd(const QString &text, const QStringList &patterns) {
    logger_->fine(QStringLiteral("_debugCmd: ") + text);
    QList<EcmaRegex> expressions;
    for (const QString &pattern : patterns) {
        expressions.append(EcmaRegex(pattern));
    }
    Logger *logger = logger_;
    // Text before the window was examined with earlier chunks; a reply that ends in this chunk
    // lies wholly in it.
    auto examine = [logger, expressions](const QByteArray &chunk,
                                         const QByteArray &window) -> std::optional<QStringList> {
        logger->finest(QStringLiteral("micctrl, buf: ") + latin1::decode(chunk));
        const QString received = latin1::decode(window);
        // Order matters because the first pattern that matches wins, so baseStationId tries the
        // RFPI line before the not-locked line.
        for (const EcmaRegex &expression : expressions) {
            const QRegularExpressionMatch match = expression.match(received);
            if (match.hasMatch()) {
                return groupsOf(match);
            }
        }
        return std::nullopt;
    };
    // Every timeout fails with kNoResponse, whose text holds the "timeout" that callers look for;
    // the received bytes are ignored.
    auto timeoutError = [](const QByteArray &) { return std::make_exception_ptr(MicCtrlException(kNoResponse)); };
    // The wait starts before the write, so a reply arriving right after the write is not missed.
    auto wait = InactivityWait<QStringList>::start(target_->stream(), std::move(examine), replyTimeout_,
                                                   std::move(timeoutError), token_);
    try {
        target_->port().write(lowBytes(text + kLineEnd));
    } catch (...) {
        // Stops the wait that no task will await, then rethrows the write failure to the caller.
        wait->cancel();
        throw;
    }
    return wait;
}

QCoro::Task<MicPingResult> MicCtrl::ping() {
    return run<MicPingResult>(QStringLiteral("ping"), {QStringLiteral("ping"), QStringLiteral("ping"), {kPingPattern}},
                              [](const QStringList &g) { return MicPingResult{g.at(0)}; });
}

QCoro::Task<MicIpeiResult> MicCtrl::dectId() {
    return run<MicIpeiResult>(QStringLiteral("dectId"),
                              {QStringLiteral("dectId"), QStringLiteral("dect ipei read"), {kIpeiPattern}},
                              [](const QStringList &g) { return MicIpeiResult{g.at(0)}; });
}

QCoro::Task<MicPidResult> MicCtrl::pid() {
    return run<MicPidResult>(QStringLiteral("pid"), {QStringLiteral("pid"), QStringLiteral("sysid get"), {kPidPattern}},
                             [](const QStringList &g) { return MicPidResult{g.at(0)}; });
}

QCoro::Task<MicNameResult> MicCtrl::name() {
    return run<MicNameResult>(QStringLiteral("name"), {QStringLiteral("name"), QStringLiteral("name"), {kNamePattern}},
                              [](const QStringList &g) { return MicNameResult{g.at(0)}; });
}

QCoro::Task<MicVersionResult> MicCtrl::version() {
    return run<MicVersionResult>(QStringLiteral("version"),
                                 {QStringLiteral("version"), QStringLiteral("ver"), {versionPattern()}},
                                 [](const QStringList &g) { return MicVersionResult{g.at(0), g.at(1)}; });
}

QCoro::Task<MicPrivacyModeResult> MicCtrl::shadeon() {
    return run<MicPrivacyModeResult>(QStringLiteral("shadeon"),
                                     {QStringLiteral("shadeon"), QStringLiteral("shadeon"), {kShadeonPattern}},
                                     [](const QStringList &g) { return MicPrivacyModeResult{g.at(0)}; });
}

QCoro::Task<MicRegionResult> MicCtrl::region() {
    return run<MicRegionResult>(QStringLiteral("region"),
                                {QStringLiteral("region"), QStringLiteral("dect locale"), {kRegionPattern}},
                                [](const QStringList &g) { return MicRegionResult{g.at(0)}; });
}

QCoro::Task<MicBaseStationResult> MicCtrl::baseStationId() {
    // The not-locked line has no groups, so g is empty and the base station reads "n/a".
    return run<MicBaseStationResult>(
        QStringLiteral("baseStationId"),
        {QStringLiteral("baseStationId"), QStringLiteral("base_station"), {kRfpiPattern, kNotLockedPattern}},
        [](const QStringList &g) { return MicBaseStationResult{g.isEmpty() ? kNotAvailable : g.at(0)}; });
}

QCoro::Task<MicBatteryResult> MicCtrl::batteryLvl() {
    // For example, "Battery level is LOW (3512 mV)" gives status "LOW" and val 3512.
    return run<MicBatteryResult>(QStringLiteral("batteryLvl"),
                                 {QStringLiteral("batteryLvl"), QStringLiteral("battery"), {kBatteryPattern}},
                                 [](const QStringList &g) { return MicBatteryResult{g.at(0), decimal(g.at(1))}; });
}

QCoro::Task<MicHibernationResult> MicCtrl::hibernation() {
    return run<MicHibernationResult>(
        QStringLiteral("hibernation"), {QStringLiteral("hibernation"), QStringLiteral("watchdog"), {kWatchdogPattern}},
        [](const QStringList &g) { return MicHibernationResult{g.at(0) == kWatchdogEnabled}; });
}

QCoro::Task<MicHibernationResult> MicCtrl::setHibernation(bool on) {
    const QString text = QStringLiteral("watchdog ") + (on ? QStringLiteral("on") : QStringLiteral("off"));
    // The result is read from the console's reply, not taken from on.
    return run<MicHibernationResult>(
        QStringLiteral("setHibernation: ") + (on ? QStringLiteral("true") : QStringLiteral("false")),
        {QStringLiteral("setHibernation"), text, {kWatchdogPattern}},
        [](const QStringList &g) { return MicHibernationResult{g.at(0) == kWatchdogEnabled}; });
}

QCoro::Task<MicStatusResult> MicCtrl::beep() {
    // The only success is a match of the fixed beep line. The status is always true, and failures
    // arrive as exceptions.
    return run<MicStatusResult>(QStringLiteral("beep"),
                                {QStringLiteral("beep"), QStringLiteral("beep 1000 500 3"), {kBeepPattern}},
                                [](const QStringList &) { return MicStatusResult{true}; });
}

QCoro::Task<MicStatusResult> MicCtrl::ledTest() {
    return run<MicStatusResult>(QStringLiteral("ledTest"),
                                {QStringLiteral("ledTest"), QStringLiteral("led_test"), {kAnyText}},
                                [](const QStringList &) { return MicStatusResult{true}; });
}

QCoro::Task<MicRenameResult> MicCtrl::setName(const QString &name) {
    logger_->config(QStringLiteral("micctrl: setName: ") + name);
    // Runs before any write, so a refused name throws from the call and nothing is sent.
    checkName(name);
    const QString text = QStringLiteral("name \"") + name + u'"';
    // The rename reply gives the old name first, so group 2 becomes newName and group 1 becomes
    // oldName.
    return send<MicRenameResult>({QStringLiteral("setName"), text, {kRenamePattern}},
                                 [](const QStringList &g) { return MicRenameResult{g.at(1), g.at(0)}; });
}

void MicCtrl::checkName(const QString &name) const {
    if (name.isEmpty()) {
        throw MicCtrlException(QStringLiteral("setName: Name cannot be empty"));
    }
    // Counts UTF-16 units: 17 characters are refused and 16 are accepted.
    if (name.size() > kMaxNameLength) {
        throw MicCtrlException(QStringLiteral("setName: Name too long"));
    }
    // The name stands between double quotes on a console line: a quote or a line break in it
    // would end the command early and start another.
    const bool sendable = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return isPrintableLatin1(c) && c != u'"'; });
    if (!sendable) {
        throw MicCtrlException(QStringLiteral("setName: Name holds a character that cannot be sent"));
    }
}

QCoro::Task<MicResetResult> MicCtrl::reset() {
    // wrapFailure is false, so a timeout surfaces as the bare kNoResponse exception.
    return run<MicResetResult>(QStringLiteral("reset"),
                               {QStringLiteral("reset"), QStringLiteral("mcu reset"), {kResetPattern}, false},
                               [](const QStringList &g) { return MicResetResult{g.at(0)}; });
}

QCoro::Task<MicFileResult> MicCtrl::fileExists() {
    // A listing whose last line is "1234 update.cyacd\r\n" gives file "update.cyacd" and size
    // 1234. Only an entry on the line just before the end marker is captured; otherwise the file
    // is "n/a" and the size is 0.
    return run<MicFileResult>(QStringLiteral("fileExists"),
                              {QStringLiteral("fileExists"), QStringLiteral("flash filesys dir"), {kDirectoryPattern}},
                              [](const QStringList &g) { return MicFileResult{g.at(1), decimal(g.at(0))}; });
}

} // namespace ks
