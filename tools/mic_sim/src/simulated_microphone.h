#pragma once

#include "tools/mic_sim/src/console_responder.h"
#include "tools/mic_sim/src/held_reply_trace.h"
#include "tools/mic_sim/src/mic_sim_knobs.h"
#include "tools/mic_sim/src/mic_state.h"
#include "tools/mic_sim/src/output_scheduler.h"
#include "tools/mic_sim/src/remote_control.h"
#include "tools/mic_sim/src/sim_link.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace micsim {

// A microphone behind its service cable, on a Unix socket or a pseudo-terminal that the stand-in
// serial library opens. Its console answers every command of the device library with the texts a
// real microphone prints, in chunks cut at random places with trace lines in between; "remote
// debug on" switches it to the frames of its remote control mode, which carry file transfers.
class SimulatedMicrophone {
public:
    explicit SimulatedMicrophone(MicState state = {}, quint32 seed = 1);
    ~SimulatedMicrophone();

    SimulatedMicrophone(const SimulatedMicrophone &) = delete;
    SimulatedMicrophone &operator=(const SimulatedMicrophone &) = delete;

    // Throws std::runtime_error when the socket or terminal cannot be had.
    void listenOnSocket(const QString &socketPath);
    void listenOnPty();
    QString path() const;
    bool isConnected() const;

    MicState &state() { return state_; }
    ConsoleKnobs &console() { return console_; }
    RemoteKnobs &remoteKnobs() { return remoteKnobs_; }
    const RemoteControl &remote() const { return remote_; }
    OutputScheduler &output() { return *output_; }

    // Pulls the cable while a client is connected.
    void unplug();
    // Bytes as one chunk, outside any reply.
    void sendRaw(const QByteArray &bytes);
    // Keeps every console reply, and the boot that follows a reset, until releaseReplies(), as a
    // microphone busy with something else does. A test knows then that the command is still
    // waiting for its answer. Meanwhile a trace line goes out every console().traceEvery from a
    // thread of its own, so the host's busy event loop cannot starve the waiting command of
    // output.
    void holdReplies();
    // Sends what was held, in order, and answers at once again.
    void releaseReplies();
    // Whether a reply is being held now.
    bool holdingReply() const { return holding_ && !delayedReply_.isEmpty(); }
    // Prints trace lines without a pause, as a microphone with its trace output on does, whether
    // it answers commands or not; at the line rate when one is set.
    void startTalking();
    void stopTalking();

    // Every console line received, in order.
    const QStringList &receivedLines() const { return receivedLines_; }
    int connections() const { return connections_; }

private:
    void attach(std::unique_ptr<SimLink> link);
    void onConnected();
    void onReceived(const QByteArray &bytes);
    void sendFrameChunk(const QByteArray &bytes, bool apart);
    void handleLine(const QString &line);
    void answer(const QString &text);
    void sendInChunks(const QString &text);
    void startTraceWhileDelayed();
    void startTraceWhileHeld();
    void boot();
    void talk();

    MicState state_;
    ConsoleKnobs console_;
    ConsoleResponder responder_{state_};
    RemoteKnobs remoteKnobs_;
    RemoteControl remote_;
    QRandomGenerator random_;
    std::unique_ptr<SimLink> link_;
    std::unique_ptr<OutputScheduler> output_;
    QByteArray lineBuffer_;
    QStringList receivedLines_;
    int connections_ = 0;
    QTimer replyTimer_;
    QTimer traceTimer_;
    QTimer bootTimer_;
    QTimer talkTimer_;
    QString delayedReply_;
    bool holding_ = false;
    bool bootHeld_ = false;
    // Last, so that it stops before the link it writes to goes.
    std::unique_ptr<HeldReplyTrace> heldTrace_;
};

} // namespace micsim
