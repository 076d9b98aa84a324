/*
 * Follows a microphone's output through a reset and settles the single completer stackUp_ with the
 * result. start() puts the watch under a shared_ptr before subscribing, so the stream's callbacks
 * can hold it weakly. Each chunk goes to onChunk(), which looks for the acknowledgement until it
 * is found, then restarts the silence timer on every chunk and checks for the markers. The
 * stack-up marker, either timer or the stream's end calls stop(), then settles stackUp_, and
 * outcome() awaits that.
 */
#include "ks_tidewell_app/src/features/mic_update/application/mic_reset_watch.h"

#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/async/sleep.h"
#include "ks_firmware_loader/src/mic/mic_wait_limits.h"
#include "ks_firmware_loader/src/text/latin1.h"

namespace tidewell {

std::shared_ptr<MicResetWatch> MicResetWatch::start(ks::BroadcastStream<QByteArray> &stream, MicResetTimings timings) {
    // The constructor is private, so make_shared cannot reach it; listen() runs only once the
    // shared_ptr owns the watch, because weak_from_this() is empty inside the constructor.
    std::shared_ptr<MicResetWatch> watch(new MicResetWatch(timings));
    watch->listen(stream);
    return watch;
}

void MicResetWatch::listen(ks::BroadcastStream<QByteArray> &stream) {
    // Held weakly so the stream does not keep the watch alive; chunks that arrive for a released
    // watch are dropped.
    const std::weak_ptr<MicResetWatch> weak = weak_from_this();
    subscription_ = stream.listen(
        [weak](const QByteArray &chunk) {
            if (const auto watch = weak.lock()) {
                watch->onChunk(chunk);
            }
        },
        {},
        [weak] {
            if (const auto watch = weak.lock()) {
                watch->fail(kLinkLost);
            }
        });
    silence_.setSingleShot(true);
    silence_.setInterval(timings_.silenceLimit);
    QObject::connect(&silence_, &QTimer::timeout, [this] { fail(kTimedOut); });
    overall_.setSingleShot(true);
    overall_.setTimerType(Qt::PreciseTimer);
    overall_.setInterval(timings_.silenceLimit * ks::MicWaitLimits::kOverallLimitFactor);
    QObject::connect(&overall_, &QTimer::timeout, [this] { fail(kTimedOut); });
}

void MicResetWatch::onChunk(const QByteArray &chunk) {
    const QString received = ks::latin1::decode(chunk);
    text_ += received;
    qsizetype fresh = received.size();
    // Before the acknowledgement neither timer is running, so only the acknowledgement or the
    // stream's end moves the watch on.
    if (!acknowledged_) {
        if (!foundAcknowledgement(fresh)) {
            keepLatestText();
            return;
        }
        // All the text left after the acknowledgement is new, so the whole remainder is searched
        // for markers.
        fresh = text_.size();
    }
    silence_.start();
    // For example, with 500 characters held and a 30-character chunk, the last 94 are searched,
    // which finds a marker split across the previous chunk.
    const QStringView recent = QStringView(text_).right(std::min(text_.size(), fresh + kMarkerOverlap));
    updateCompleted_ = updateCompleted_ || recent.contains(kUpdateComplete);
    if (recent.contains(kStackUp)) {
        stop();
        stackUp_.complete(updateCompleted_);
        return;
    }
    keepLatestText();
}

// Drops everything up to the acknowledgement and starts the overall limit.
bool MicResetWatch::foundAcknowledgement(qsizetype fresh) {
    const qsizetype from = std::max<qsizetype>(0, text_.size() - fresh - kMarkerOverlap);
    const qsizetype at = text_.indexOf(kAcknowledgement, from);
    if (at < 0) {
        return false;
    }
    acknowledged_ = true;
    text_.remove(0, at + kAcknowledgement.size());
    overall_.start();
    return true;
}

void MicResetWatch::keepLatestText() {
    if (text_.size() > ks::MicWaitLimits::kKeptBytes) {
        text_.remove(0, text_.size() - ks::MicWaitLimits::kKeptBytes);
    }
}

void MicResetWatch::stop() {
    subscription_.cancel();
    silence_.stop();
    overall_.stop();
}

void MicResetWatch::fail(const QString &text) {
    stop();
    stackUp_.completeError(std::make_exception_ptr(ks::TextError(text)));
}

QCoro::Task<> MicResetWatch::outcome() const {
    const auto keepAlive = shared_from_this();
    const ks::Completer<bool> stackUp = stackUp_;
    const bool updated = co_await stackUp;
    const ks::CancelToken uncancellable;
    // The settle wait also runs when the update failed, so the microphone is answering again
    // before the failure is reported.
    co_await ks::sleepFor(timings_.settleTime, uncancellable);
    if (!updated) {
        throw ks::TextError(kUpdateFailed);
    }
}

} // namespace tidewell
