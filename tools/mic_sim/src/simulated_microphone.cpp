/*
 * Simulates a microphone's console over a SimLink. Received bytes are split into lines at CR or
 * LF, and each line gets an answer from the ConsoleResponder, enters remote control mode, or
 * starts a reset. Replies leave through the OutputScheduler in randomly cut chunks, with trace
 * lines mixed in. The console knobs set the timing: a reply delay collects text in delayedReply_
 * until replyTimer_ fires, holding keeps that text until releaseReplies(), and a reset schedules
 * boot() on bootTimer_. Once remote_ is active it takes every further received byte. A listen call
 * must come first, since unplug(), sendRaw() and the reply paths use link_ and output_ without
 * checking them.
 */
#include "tools/mic_sim/src/simulated_microphone.h"

#include "tools/mic_sim/src/pty_sim_link.h"
#include "tools/mic_sim/src/socket_sim_link.h"
#include "tools/mic_sim/src/trace_lines.h"

namespace micsim {

namespace {

using std::chrono::microseconds;

// Far enough apart that the reader sees separate chunks.
constexpr microseconds kChunkGap{2000};
// A console reply is cut into one to this many pieces, and never more pieces than it has bytes.
constexpr int kMaxPieces = 3;
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
const QString kResetCommand = QStringLiteral("mcu reset");
const QString kRemoteModeCommand = QStringLiteral("remote debug on");
const QString kUpdateFile = QStringLiteral("/update.cyacd");
constexpr std::chrono::milliseconds kTalkTick{1};
// Enough lines queued at each tick to keep a 230400 baud line busy until the next one.
constexpr int kTalkLinesPerTick = 4;

} // namespace

// state_ is declared before remote_, so it has already been moved in when remote_ takes a
// reference to it.
SimulatedMicrophone::SimulatedMicrophone(MicState state, quint32 seed)
    : state_(std::move(state)),
      remote_(
          state_, remoteKnobs_, [this](const QByteArray &bytes, bool apart) { sendFrameChunk(bytes, apart); },
          [this] { unplug(); }),
      random_(seed) {
    replyTimer_.setSingleShot(true);
    // The delayed reply goes out now, so the trace that filled the wait stops. Exchanging empties
    // delayedReply_, so the next answer() starts a fresh delay.
    QObject::connect(&replyTimer_, &QTimer::timeout, [this] {
        traceTimer_.stop();
        sendInChunks(std::exchange(delayedReply_, {}));
    });
    // This timer repeats: while a delayed reply waits, a trace line goes out every traceEvery.
    QObject::connect(&traceTimer_, &QTimer::timeout, [this] { sendRaw(randomTraceLine(random_).toLatin1()); });
    bootTimer_.setSingleShot(true);
    QObject::connect(&bootTimer_, &QTimer::timeout, [this] { boot(); });
    // A precise timer, so the 1 ms tick is not coarsened.
    talkTimer_.setTimerType(Qt::PreciseTimer);
    talkTimer_.setInterval(kTalkTick);
    QObject::connect(&talkTimer_, &QTimer::timeout, [this] { talk(); });
}

SimulatedMicrophone::~SimulatedMicrophone() = default;

void SimulatedMicrophone::listenOnSocket(const QString &socketPath) { attach(std::make_unique<SocketSimLink>(socketPath)); }

void SimulatedMicrophone::listenOnPty() { attach(std::make_unique<PtySimLink>()); }

// Only onConnected and onReceived are hooked; the scheduler is bound to this link and is replaced
// along with it.
void SimulatedMicrophone::attach(std::unique_ptr<SimLink> link) {
    link_ = std::move(link);
    output_ = std::make_unique<OutputScheduler>(*link_);
    link_->onConnected = [this] { onConnected(); };
    link_->onReceived = [this](const QByteArray &bytes) { onReceived(bytes); };
}

QString SimulatedMicrophone::path() const { return link_ ? link_->path() : QString(); }

bool SimulatedMicrophone::isConnected() const { return link_ && link_->isConnected(); }

void SimulatedMicrophone::onConnected() {
    ++connections_;
    // A partial line from the last client must not join the new client's first line.
    lineBuffer_.clear();
}

// Everything queued is dropped so nothing from this session reaches the next client. heldTrace_ is
// reset before link_->unplug(), in keeping with SimLink's rule that a duplicated write end be
// closed before unplugging.
void SimulatedMicrophone::unplug() {
    heldTrace_.reset();
    output_->clear();
    delayedReply_.clear();
    bootHeld_ = false;
    replyTimer_.stop();
    traceTimer_.stop();
    bootTimer_.stop();
    remote_.drop();
    link_->unplug();
}

void SimulatedMicrophone::sendRaw(const QByteArray &bytes) { output_->send(bytes, kChunkGap); }

// A reply already waiting on its delay is frozen in delayedReply_. Its background trace starts
// here, because answer() starts one only when the first text is held.
void SimulatedMicrophone::holdReplies() {
    holding_ = true;
    replyTimer_.stop();
    traceTimer_.stop();
    if (!delayedReply_.isEmpty()) {
        startTraceWhileHeld();
    }
}

// A reset received while holding boots after resetDuration alone; the reply delay is not added as
// it is when not holding.
void SimulatedMicrophone::releaseReplies() {
    holding_ = false;
    heldTrace_.reset();
    if (!delayedReply_.isEmpty()) {
        sendInChunks(std::exchange(delayedReply_, {}));
    }
    if (std::exchange(bootHeld_, false)) {
        bootTimer_.start(console_.resetDuration);
    }
}

void SimulatedMicrophone::startTalking() { talkTimer_.start(); }

void SimulatedMicrophone::stopTalking() { talkTimer_.stop(); }

void SimulatedMicrophone::talk() {
    // A tick is skipped while earlier output is still draining, so trace lines do not pile up: at
    // most four new lines per 1 ms tick.
    if (!isConnected() || !output_->idle()) {
        return;
    }
    for (int line = 0; line < kTalkLinesPerTick; ++line) {
        output_->send(randomTraceLine(random_).toLatin1());
    }
}

void SimulatedMicrophone::sendFrameChunk(const QByteArray &bytes, bool apart) {
    // apart puts a 2 ms gap before the chunk; otherwise it follows at once.
    output_->send(bytes, apart ? kChunkGap : microseconds(0));
}

void SimulatedMicrophone::onReceived(const QByteArray &bytes) {
    output_->noteReceived(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The mode is checked on each byte because a line earlier in this same chunk may have
        // switched it on. For "remote debug on\r<frame>", the line is handled at '\r' and the next
        // byte onward goes to remote_ whole. With "\r\n", the '\n' goes to remote_ as well.
        if (remote_.active()) {
            remote_.receive(bytes.mid(i));
            return;
        }
        const char byte = bytes.at(i);
        if (byte != kCarriageReturn && byte != kLineFeed) {
            lineBuffer_.append(byte);
            continue;
        }
        // The second byte of a CRLF finds the buffer empty, so no empty line is handled.
        if (!lineBuffer_.isEmpty()) {
            handleLine(QString::fromLatin1(std::exchange(lineBuffer_, {})));
        }
    }
}

// The line is recorded before anything else, so silent and unplugging lines still show up in
// receivedLines(). The hold is taken before this line is answered, so its own reply is held too.
void SimulatedMicrophone::handleLine(const QString &line) {
    receivedLines_.append(line);
    if (!console_.unplugOnLine.isEmpty() && line == console_.unplugOnLine) {
        unplug();
        return;
    }
    if (!console_.holdFromLine.isEmpty() && line == console_.holdFromLine) {
        holdReplies();
    }
    if (console_.silent) {
        return;
    }
    if (console_.echo) {
        sendRaw((line + QStringLiteral("\r\n")).toLatin1());
    }
    if (line == kRemoteModeCommand) {
        remote_.enter();
        return;
    }
    if (line == kResetCommand) {
        answer(QStringLiteral("Resetting MCU...\r\n"));
        if (holding_) {
            bootHeld_ = true;
        } else {
            // Not holding: the boot starts only after the reply delay plus the reset time, so the
            // boot lines follow the delayed "Resetting MCU..." text.
            bootTimer_.start(console_.replyDelay + console_.resetDuration);
        }
        return;
    }
    answer(responder_.reply(line));
}

// With a delay, only the first text starts the timer, so later replies join the same batch and go
// out when that first delay ends.
void SimulatedMicrophone::answer(const QString &text) {
    if (holding_) {
        if (delayedReply_.isEmpty()) {
            startTraceWhileHeld();
        }
        delayedReply_ += text;
        return;
    }
    if (console_.replyDelay.count() <= 0) {
        sendInChunks(text);
        return;
    }
    delayedReply_ += text;
    if (!replyTimer_.isActive()) {
        replyTimer_.start(console_.replyDelay);
        startTraceWhileDelayed();
    }
}

void SimulatedMicrophone::startTraceWhileDelayed() {
    if (console_.traceEvery.count() > 0) {
        traceTimer_.start(console_.traceEvery);
    }
}

// The held trace writes from its own thread through a duplicated descriptor. Nothing starts when
// no client is connected (fd -1), when traceEvery is zero, or when a trace is already running.
void SimulatedMicrophone::startTraceWhileHeld() {
    if (console_.traceEvery.count() <= 0 || heldTrace_) {
        return;
    }
    const int fd = link_->duplicateWriteEnd();
    if (fd >= 0) {
        heldTrace_ = std::make_unique<HeldReplyTrace>(fd, console_.traceEvery, random_.generate());
    }
}

void SimulatedMicrophone::sendInChunks(const QString &text) {
    const QByteArray bytes = text.toLatin1();
    if (console_.wholeReplyChunks) {
        output_->send(bytes, kChunkGap);
        return;
    }
    // Half the time a trace line goes out ahead of the reply.
    if (random_.bounded(2) == 0) {
        output_->send(randomTraceLine(random_).toLatin1(), kChunkGap);
    }
    const int pieces = std::min<int>(static_cast<int>(random_.bounded(1, kMaxPieces + 1)), static_cast<int>(bytes.size()));
    qsizetype start = 0;
    for (int piece = 1; piece < pieces; ++piece) {
        const qsizetype remaining = bytes.size() - start;
        // Each cut leaves at least one byte for every later piece. For 10 bytes in 3 pieces, the
        // first cut lands in 1..8; if it lands at 8, the second cut must be 9, and the last piece
        // is byte 9 alone. An empty reply gives zero pieces, so a single empty chunk is sent.
        const qsizetype cut = start + 1 + random_.bounded(static_cast<qint64>(remaining - (pieces - piece)));
        output_->send(bytes.mid(start, cut - start), kChunkGap);
        start = cut;
    }
    output_->send(bytes.mid(start), kChunkGap);
}

void SimulatedMicrophone::boot() {
    // With a boot loop set, only the bootloader line is printed and boot() reschedules itself, so
    // no firmware banner ever appears.
    if (console_.bootLoopEvery.count() > 0) {
        sendRaw(QByteArrayLiteral("Bootloader 2.1 starting\r\n"));
        bootTimer_.start(console_.bootLoopEvery);
        return;
    }
    QStringList lines{QStringLiteral("Bootloader 2.1 starting")};
    // An update is installed only when its file is present and mute was held at reset; the file is
    // removed and the version changes.
    if (state_.files.contains(kUpdateFile) && state_.muteHeldAtReset) {
        state_.files.remove(kUpdateFile);
        state_.version = state_.versionAfterUpdate;
        lines.append(QStringLiteral("Installing update.cyacd..."));
        lines.append(QStringLiteral("Firmware update COMPLETE."));
    }
    lines.append(QStringLiteral("*** %1 Firmware %2 ***").arg(state_.model, state_.version));
    lines.append(QStringLiteral("DECT stack up: Primitive = 0x5903"));
    // Each line whole, so that no marker is cut, unless a test asks for cut lines.
    for (const QString &line : lines) {
        const QByteArray bytes = (line + QStringLiteral("\r\n")).toLatin1();
        // A cut splits the line at half its text length, not counting CRLF. A 20-character line
        // becomes 22 bytes, sent as 10 and then 12.
        const qsizetype cut = console_.cutBootLines ? line.size() / 2 : bytes.size();
        sendRaw(bytes.left(cut));
        if (cut < bytes.size()) {
            sendRaw(bytes.mid(cut));
        }
    }
}

} // namespace micsim
