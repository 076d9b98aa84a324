/*
 * Tests ks::InactivityWait<QString> by feeding a BroadcastStream either endless text that never
 * holds a reply, or a reply split across chunks. The watch helper wraps the caller's examine
 * function so it records the longest window and the total chunk bytes seen. It also wraps the
 * timeout error so it records how many bytes the wait hands over, then starts the wait with a 250
 * ms inactivity limit. Each test drives the event loop with runUntilDone until the wait's result
 * settles.
 */
#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/mic/inactivity_wait.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include "run_until_done.h"

using namespace std::chrono_literals;
using testing_support::runUntilDone;

namespace {

using Wait = ks::InactivityWait<QString>;

constexpr std::chrono::milliseconds kLimit{250};

// A microphone that keeps printing text that holds no reply, one chunk every millisecond.
class Talker {
public:
    // The stream is captured by reference, so it must outlive the Talker. The timer is a member,
    // so destroying the Talker ends the chunks.
    explicit Talker(ks::BroadcastStream<QByteArray> &stream) {
        timer_.setInterval(1ms);
        QObject::connect(&timer_, &QTimer::timeout, [&stream] {
            // Each chunk is about 52 bytes, under the 64 bytes of slack the first test allows
            // above the overlap.
            stream.add(QByteArrayLiteral("[ 81234] dect: rssi -57 dBm\r\n[ 81235] pm: tick 12\r\n"));
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

struct Seen {
    qsizetype longestWindow = 0;
    qsizetype bytes = 0;
    // -1 means the timeout error was never built.
    qsizetype reported = -1;
};

std::shared_ptr<Wait> watch(ks::BroadcastStream<QByteArray> &stream, Seen &seen, Wait::Examine reply) {
    auto examine = [&seen, reply](const QByteArray &chunk, const QByteArray &window) -> std::optional<QString> {
        seen.longestWindow = std::max(seen.longestWindow, window.size());
        seen.bytes += chunk.size();
        return reply(chunk, window);
    };
    auto timeoutError = [&seen](const QByteArray &received) {
        seen.reported = received.size();
        return std::make_exception_ptr(ks::Exception(QStringLiteral("no response")));
    };
    return Wait::start(stream, examine, kLimit, timeoutError, ks::CancelToken());
}

TEST(InactivityWaitTest, TextThatNeverHoldsTheReplyEndsTheWaitAtTenInactivityLimits) {
    ks::BroadcastStream<QByteArray> stream;
    Seen seen;
    // The clock starts before the wait, whose overall limit runs from there.
    QElapsedTimer clock;
    clock.start();
    // Examine never finds a reply, and chunks arrive every millisecond, far inside the 250 ms
    // limit, so silence cannot end this wait.
    const auto wait = watch(stream, seen, [](const QByteArray &, const QByteArray &) { return std::nullopt; });
    const Talker talker(stream);
    try {
        runUntilDone(wait->result());
        ADD_FAILURE() << "the wait settled with a reply";
    } catch (...) {
        EXPECT_EQ(ks::errorText(std::current_exception()), QStringLiteral("Exception: no response"));
    }
    EXPECT_GE(clock.elapsed(), (kLimit * Wait::kOverallLimitFactor).count());
    // Each chunk is looked at with a bounded tail of what came before, and the report holds only
    // the last bytes, however much arrived.
    EXPECT_GT(seen.bytes, Wait::kKeptBytes);
    // A window is at most the carried-over tail plus one chunk, and one Talker chunk is under 64
    // bytes.
    EXPECT_LE(seen.longestWindow, Wait::kOverlapBytes + 64);
    EXPECT_EQ(seen.reported, Wait::kKeptBytes);
}

TEST(InactivityWaitTest, AReplyCutAcrossChunksIsFoundInTheWindow) {
    ks::BroadcastStream<QByteArray> stream;
    Seen seen;
    const auto wait = watch(stream, seen, [](const QByteArray &, const QByteArray &window) -> std::optional<QString> {
        if (window.contains("Handset name: Mic 1")) {
            return QStringLiteral("found");
        }
        return std::nullopt;
    });
    // The phrase is split as "Hands" | "et na" | "me: Mic 1", so no single chunk holds it. Ten
    // thousand filler bytes come first, so the match relies on the window carrying earlier tails
    // forward.
    stream.add(QByteArray(10'000, 'x') + "<<< Hands");
    stream.add("et na");
    stream.add("me: Mic 1 >>>");
    EXPECT_EQ(runUntilDone(wait->result()), QStringLiteral("found"));
}

} // namespace
