#pragma once

#include "tools/mic_sim/src/mic_sim_knobs.h"
#include "tools/mic_sim/src/mic_state.h"

#include "ks_firmware_loader/src/mic/mic_data_frame.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

namespace micsim {

// The microphone's remote control mode: frames in, frames out, and the file transfer they carry
// onto the flash file system.
class RemoteControl {
public:
    // Reply frames (on the wire) go out through send, one call per chunk; apart asks for a pause
    // before the chunk, so that it arrives on its own.
    using Send = std::function<void(const QByteArray &bytes, bool apart)>;
    // Pulls the cable, as the knob unplugOnRequest asks.
    using Unplug = std::function<void()>;
    RemoteControl(MicState &state, RemoteKnobs &knobs, Send send, Unplug unplug);

    // Enters the mode and answers with its reply frame.
    void enter();
    bool active() const { return active_; }
    // Takes received bytes while active; leaves the mode on an exit request.
    void receive(const QByteArray &bytes);
    // Leaves the mode without a word, as when the cable is pulled.
    void drop();

    // Every request frame decoded so far, in order.
    const QList<ks::MicDataFrame> &requests() const { return requests_; }

private:
    struct Download {
        QString path;
        quint32 size = 0;
        quint32 nextSeq = 0;
        QByteArray data;
    };

    void handleFrame(const QByteArray &wire);
    std::optional<ks::MicDataFrame> answer(const ks::MicDataFrame &request);
    qint32 download(const ks::MicDataFrame &request);
    qint32 downloadData(const ks::MicDataFrame &request);
    qint32 downloadComplete(const ks::MicDataFrame &request);
    qint32 rename(const ks::MicDataFrame &request);
    bool dropReply(const ks::MicDataFrame &request);
    void reply(const ks::MicDataFrame &frame);

    MicState &state_;
    RemoteKnobs &knobs_;
    Send send_;
    Unplug unplug_;
    bool active_ = false;
    QByteArray pending_;
    std::optional<Download> download_;
    QList<ks::MicDataFrame> requests_;
    int traceCount_ = 0;
};

} // namespace micsim
