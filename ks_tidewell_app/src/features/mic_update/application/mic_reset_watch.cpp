#include "ks_tidewell_app/src/features/mic_update/application/mic_reset_watch.h"

#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/async/sleep.h"
#include "ks_firmware_loader/src/text/latin1.h"

namespace tidewell {

std::shared_ptr<MicResetWatch> MicResetWatch::start(ks::BroadcastStream<QByteArray> &stream, MicResetTimings timings) {
    std::shared_ptr<MicResetWatch> watch(new MicResetWatch(timings));
    watch->listen(stream);
    return watch;
}

void MicResetWatch::listen(ks::BroadcastStream<QByteArray> &stream) {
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
}

void MicResetWatch::onChunk(const QByteArray &chunk) {
    text_ += ks::latin1::decode(chunk);
    if (!acknowledged_) {
        const qsizetype at = text_.indexOf(kAcknowledgement);
        if (at < 0) {
            return;
        }
        acknowledged_ = true;
        text_.remove(0, at + kAcknowledgement.size());
    }
    silence_.start();
    if (text_.contains(kStackUp)) {
        subscription_.cancel();
        silence_.stop();
        stackUp_.complete(text_.contains(kUpdateComplete));
    }
}

void MicResetWatch::fail(const QString &text) {
    subscription_.cancel();
    silence_.stop();
    stackUp_.completeError(std::make_exception_ptr(ks::TextError(text)));
}

QCoro::Task<> MicResetWatch::outcome() const {
    const auto keepAlive = shared_from_this();
    const ks::Completer<bool> stackUp = stackUp_;
    const bool updated = co_await stackUp;
    const ks::CancelToken uncancellable;
    co_await ks::sleepFor(timings_.settleTime, uncancellable);
    if (!updated) {
        throw ks::TextError(kUpdateFailed);
    }
}

} // namespace tidewell
