#pragma once

#include "ks_firmware_loader/src/async/broadcast_stream.h"
#include "ks_firmware_loader/src/async/completer.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

namespace tidewell {

struct MicResetTimings {
    // Silence after which the reset counts as lost; ten of them after the acknowledgement end the
    // watch in any case, as with every wait on a microphone's output.
    std::chrono::milliseconds silenceLimit{20'000};
    // Time the microphone takes after its stack is up before it answers again.
    std::chrono::milliseconds settleTime{10'000};
};

// Follows a microphone's output through a reset into new firmware. It listens from the moment it
// is made, so it sees all the text after the reset's acknowledgement ("Resetting MCU"), the rest
// of the acknowledging chunk included, and looks for its markers in that text: chunk boundaries
// carry no meaning. Only the latest text is kept, so a microphone that prints for ever costs no
// memory. Errors on the stream are the connection's business.
class MicResetWatch : public std::enable_shared_from_this<MicResetWatch> {
public:
    static inline const QString kAcknowledgement = QStringLiteral("Resetting MCU");
    static inline const QString kUpdateComplete = QStringLiteral("Firmware update COMPLETE.");
    static inline const QString kStackUp = QStringLiteral("Primitive = 0x5903");
    static inline const QString kTimedOut = QStringLiteral("Target reset timed out");
    static inline const QString kUpdateFailed = QStringLiteral("Update during reset failed");
    static inline const QString kLinkLost = QStringLiteral("Target reset interrupted: the serial link closed");

    static std::shared_ptr<MicResetWatch> start(ks::BroadcastStream<QByteArray> &stream, MicResetTimings timings);

    // Completes settleTime after the stack-up marker when the update-complete marker came before
    // it. Fails with the bare texts kUpdateFailed (no update-complete marker), kTimedOut (silence
    // after the acknowledgement, or no stack-up marker within ten silence limits of it) or
    // kLinkLost (the stream ended first).
    QCoro::Task<> outcome() const;

private:
    // Longer than any marker: a marker cut across chunks is found in the new text and this much
    // of the text before it.
    static constexpr qsizetype kMarkerOverlap = 64;

    explicit MicResetWatch(MicResetTimings timings) : timings_(timings) {}

    void listen(ks::BroadcastStream<QByteArray> &stream);
    void onChunk(const QByteArray &chunk);
    bool foundAcknowledgement(qsizetype fresh);
    void keepLatestText();
    void stop();
    void fail(const QString &text);

    MicResetTimings timings_;
    // The latest text received, until the acknowledgement is found; then the latest text after it.
    QString text_;
    bool acknowledged_ = false;
    bool updateCompleted_ = false;
    // Settles with whether the update completed, once the stack is up.
    ks::Completer<bool> stackUp_;
    ks::Subscription subscription_;
    QTimer silence_;
    QTimer overall_;
};

} // namespace tidewell
