#pragma once

#include "ks_firmware_loader/src/mic/mic_cmd.h"

#include <QMap>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

namespace micsim {

// How the simulated microphone behaves on its console; all off by default but the random
// chunking and trace lines, which a real microphone shows too.
struct ConsoleKnobs {
    // Receives everything and answers nothing, as a sleeping microphone.
    bool silent = false;
    // Sends each received command line back before its reply.
    bool echo = false;
    // Each reply goes out as one chunk, with no trace lines: per-chunk rules become deterministic.
    bool wholeReplyChunks = false;
    // Time before a reply starts.
    std::chrono::milliseconds replyDelay{0};
    // While a reply is delayed or held, a trace line every this often (zero: none).
    std::chrono::milliseconds traceEvery{0};
    // Time from the acknowledgement of "mcu reset" to the boot output.
    std::chrono::milliseconds resetDuration{30};
    // After a reset, the boot banner again every this often, for ever: a boot loop that never
    // brings the radio stack up (zero: it boots once).
    std::chrono::milliseconds bootLoopEvery{0};
    // Each line of the boot output goes out in two chunks cut in its middle, markers included.
    bool cutBootLines = false;
    // The cable is pulled the moment this command line arrives, before any answer (empty: never).
    QString unplugOnLine;
    // Replies are held, as SimulatedMicrophone::holdReplies() holds them, from the moment this
    // command line arrives, its own reply included (empty: never).
    QString holdFromLine;
};

} // namespace micsim


namespace micsim {

// How the simulated microphone misbehaves in its remote control mode; all off by default.
struct RemoteKnobs {
    // Requests, by command, whose next k replies are not sent (the request itself is carried out).
    QMap<ks::MicCmd, int> dropReplies;
    // Data blocks, by block number, whose next k confirmations are not sent.
    QMap<quint32, int> dropBlockConfirmations;
    // Requests, by command, answered with this status code instead of carrying them out.
    QMap<ks::MicCmd, qint32> statusOverride;
    // A trace frame goes out before each reply.
    bool traceFrames = false;
    // A frame with a wrong checksum goes out just before each reply.
    bool badChecksumFrames = false;
    // Each reply frame goes out cut into two chunks.
    bool splitFrames = false;
    // Console text holding a flag byte ("~ok\r\n") goes out just before each reply frame.
    bool strayFlagText = false;
    // The cable is pulled the moment a request of this command arrives, before any answer.
    std::optional<ks::MicCmd> unplugOnRequest;
};

} // namespace micsim
