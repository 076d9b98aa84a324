/*
 * Runs the microphone's framed remote control mode. receive() collects bytes, cuts out frames
 * between flag bytes and hands each one to handleFrame. handleFrame unpacks the frame, records it
 * in requests_ and has answer() build a reply. reply() sends the reply through the send callback,
 * adding trace frames, stray text, damaged frames or splits as the RemoteKnobs ask. A file
 * download runs as a request, numbered data blocks and a completion, kept in download_ and stored
 * in MicState's files only when both size and sum match.
 */
#include "tools/mic_sim/src/remote_control.h"

#include "ks_firmware_loader/src/mic/ledc.h"
#include "ks_firmware_loader/src/mic/mic_cmd_err.h"

namespace micsim {

namespace {

using ks::MicCmd;
using ks::MicCmdErr;
using ks::MicDataFrame;

// Byte values for the frame delimiter, the escape and the abort, and the mask applied to an
// escaped byte.
constexpr char kFlag = 0x7E;
constexpr quint8 kEscape = 0x7D;
constexpr quint8 kAbort = 0x7F;
constexpr quint8 kEscapeXor = 0x20;
const QByteArray kStrayFlagText = QByteArrayLiteral("~ok\r\n");


qint64 integerAt(const MicDataFrame &frame, int index) { return std::get<qint64>(frame.data().at(index)); }

QString textAt(const MicDataFrame &frame, int index) { return std::get<QString>(frame.data().at(index)); }

// The message framed with a checksum that does not add up.
QByteArray withWrongChecksum(const QByteArray &message) {
    // The byte sum modulo 256. Appending -sum would bring the total to zero; flipping its lowest
    // bit leaves it at 1 instead. For example, sum 0x10 gives 0xF0, which is sent as 0xF1.
    quint8 sum = 0;
    for (const char byte : message) {
        sum = static_cast<quint8>(sum + static_cast<quint8>(byte));
    }
    const QByteArray body = message + char(static_cast<quint8>(-sum) ^ 0x01);
    QByteArray wire(1, kFlag);
    for (const char ch : body) {
        const auto byte = static_cast<quint8>(ch);
        // Delimiter, escape and abort bytes inside the body go out as the escape byte followed by
        // the byte xor 0x20. So only the two end flags appear raw.
        if (byte == static_cast<quint8>(kFlag) || byte == kEscape || byte == kAbort) {
            wire.append(static_cast<char>(kEscape));
            wire.append(static_cast<char>(byte ^ kEscapeXor));
        } else {
            wire.append(ch);
        }
    }
    return wire + kFlag;
}

QByteArray wireOf(const MicDataFrame &frame) { return ks::LEDC::pack(frame.toBytes()); }

} // namespace

RemoteControl::RemoteControl(MicState &state, RemoteKnobs &knobs, Send send, Unplug unplug)
    : state_(state), knobs_(knobs), send_(std::move(send)), unplug_(std::move(unplug)) {}

void RemoteControl::enter() {
    active_ = true;
    pending_.clear();
    // Any half frame left from before is discarded on entry, and the start reply always goes out.
    reply(MicDataFrame(MicCmd::startRemoteCtrlModeReply, {true, QStringLiteral("remote control on")}));
}

void RemoteControl::drop() {
    active_ = false;
    pending_.clear();
    download_.reset();
}

void RemoteControl::receive(const QByteArray &bytes) {
    // Bytes before the first flag are dropped. A frame is a flag, at least one byte, and a closing
    // flag.
    pending_ += bytes;
    // The loop stops once an exit request clears active_. Bytes after that request stay in
    // pending_ until enter or drop clears them.
    while (active_) {
        const qsizetype start = pending_.indexOf(kFlag);
        if (start < 0) {
            pending_.clear();
            return;
        }
        const qsizetype end = pending_.indexOf(kFlag, start + 1);
        if (end < 0) {
            // Keeps everything from the opening flag on, so the rest of the frame can arrive in a
            // later call.
            pending_.remove(0, start);
            return;
        }
        // With two flags in a row, the first is dropped and the second becomes the opening flag of
        // the next frame.
        if (end == start + 1) {
            pending_.remove(0, end);
            continue;
        }
        // Each frame uses up its closing flag. "xx~AB~~CD" yields the wire "~AB~" and leaves "~CD"
        // to wait for more bytes.
        const QByteArray wire = pending_.mid(start, end - start + 1);
        pending_.remove(0, end + 1);
        handleFrame(wire);
    }
}

void RemoteControl::handleFrame(const QByteArray &wire) {
    std::optional<MicDataFrame> request;
    try {
        request = MicDataFrame::fromBytes(ks::LEDC::unpack(wire));
    } catch (...) {
        // A damaged frame is not answered; the sender's time-out deals with it.
        return;
    }
    requests_.append(*request);
    // The request is still recorded in requests_, but unplug_ runs instead of any answer.
    if (knobs_.unplugOnRequest == request->cmd()) {
        unplug_();
        return;
    }
    // answer runs even when the reply is then dropped, so the request takes effect and only the
    // reply is lost.
    const std::optional<MicDataFrame> response = answer(*request);
    if (response && !dropReply(*request)) {
        reply(*response);
    }
}

bool RemoteControl::dropReply(const MicDataFrame &request) {
    int *left = nullptr;
    if (request.cmd() == MicCmd::fileDownloadDataInd) {
        // Data block confirmations are counted by the block number in field 0, and every other
        // reply by command. A data block is never looked up in dropReplies.
        const auto seq = static_cast<quint32>(integerAt(request, 0));
        left = knobs_.dropBlockConfirmations.contains(seq) ? &knobs_.dropBlockConfirmations[seq] : nullptr;
    } else if (knobs_.dropReplies.contains(request.cmd())) {
        left = &knobs_.dropReplies[request.cmd()];
    }
    if (!left || *left <= 0) {
        return false;
    }
    // Each drop uses up one count. With {3: 2}, block 3's first two confirmations are lost and the
    // third goes out.
    --*left;
    return true;
}

std::optional<MicDataFrame> RemoteControl::answer(const MicDataFrame &request) {
    const MicCmd cmd = request.cmd();
    const std::optional<qint32> forced =
        knobs_.statusOverride.contains(cmd) ? std::optional<qint32>(knobs_.statusOverride.value(cmd)) : std::nullopt;
    switch (cmd) {
    case MicCmd::exitRemoteCtrlReq:
        active_ = false;
        // Clearing active_ ends receive()'s loop after this frame, but the reply is still sent.
        return MicDataFrame(MicCmd::exitRemoteCtrlReply, {true});
    case MicCmd::fileDownloadReq:
        return MicDataFrame(MicCmd::fileDownloadReply, {qint64(forced.value_or(download(request)))});
    case MicCmd::fileDownloadDataInd:
        return MicDataFrame(MicCmd::fileDownloadDataCfm,
                            {qint64(forced.value_or(downloadData(request))), integerAt(request, 0)});
    case MicCmd::fileDownloadCompleteInd:
        return MicDataFrame(MicCmd::fileDownloadCompleteCfm, {qint64(forced.value_or(downloadComplete(request)))});
    case MicCmd::fileRenameReq:
        return MicDataFrame(MicCmd::fileRenameReply, {qint64(forced.value_or(rename(request)))});
    default:
        // Any other command is answered with the unknown reply, which carries that command's code.
        return MicDataFrame(MicCmd::remoteCmdUnknownReply, {qint64(ks::code(cmd))});
    }
}

qint32 RemoteControl::download(const MicDataFrame &request) {
    // Field 0 is the size and field 1 the path. A new request replaces any download in progress
    // and expects block 0 next.
    download_ = Download{textAt(request, 1), static_cast<quint32>(integerAt(request, 0)), 0, {}};
    return ks::code(MicCmdErr::ok);
}

qint32 RemoteControl::downloadData(const MicDataFrame &request) {
    if (!download_) {
        return ks::code(MicCmdErr::stateError);
    }
    const auto seq = static_cast<quint32>(integerAt(request, 0));
    const QByteArray bytes = std::get<QByteArray>(request.data().at(2));
    // After blocks 0 and 1, nextSeq is 2. Block 1 sent again is confirmed ok without being
    // appended, and block 3 is a sequence error.
    if (seq + 1 == download_->nextSeq) {
        // A block sent again because its confirmation was lost.
        return ks::code(MicCmdErr::ok);
    }
    if (seq != download_->nextSeq) {
        return ks::code(MicCmdErr::sequenceError);
    }
    // Data beyond the announced size is refused: nothing is appended and nextSeq stays where it
    // was.
    if (download_->data.size() + bytes.size() > qsizetype(download_->size)) {
        return ks::code(MicCmdErr::writeError);
    }
    download_->data += bytes;
    ++download_->nextSeq;
    return ks::code(MicCmdErr::ok);
}

qint32 RemoteControl::downloadComplete(const MicDataFrame &request) {
    if (!download_) {
        return ks::code(MicCmdErr::stateError);
    }
    quint32 sum = 0;
    for (const char byte : download_->data) {
        // The sum is the plain total of unsigned byte values in 32 bits. For instance, 512 bytes
        // of 0x11 sum to 8704.
        sum += static_cast<quint8>(byte);
    }
    const bool whole = download_->data.size() == qsizetype(download_->size);
    // A short file or a wrong sum discards the whole download, so a retry has to begin with a new
    // request.
    if (!whole || sum != static_cast<quint32>(integerAt(request, 0))) {
        download_.reset();
        return ks::code(MicCmdErr::checksumError);
    }
    // A file already at the same path is replaced.
    state_.files.insert(download_->path, download_->data);
    download_.reset();
    return ks::code(MicCmdErr::ok);
}

qint32 RemoteControl::rename(const MicDataFrame &request) {
    const QString from = textAt(request, 0);
    if (!state_.files.contains(from)) {
        return ks::code(MicCmdErr::fileNotFound);
    }
    // take removes the old entry before the insert. Renaming onto an existing name therefore
    // overwrites that file, and renaming a file to itself keeps it.
    state_.files.insert(textAt(request, 1), state_.files.take(from));
    return ks::code(MicCmdErr::ok);
}

void RemoteControl::reply(const MicDataFrame &frame) {
    if (knobs_.traceFrames) {
        // Trace frames are numbered from 1 across the object's whole life, not per reply.
        send_(wireOf(MicDataFrame(MicCmd::remoteTraceInd, {QStringLiteral("trace %1").arg(++traceCount_)})), true);
    }
    const QByteArray wire = wireOf(frame);
    QByteArray before = knobs_.strayFlagText ? kStrayFlagText : QByteArray();
    if (knobs_.badChecksumFrames) {
        // The damaged copy of this same reply goes in the same chunk, just before the real frame.
        before += withWrongChecksum(frame.toBytes());
    }
    if (knobs_.splitFrames) {
        // For a 9-byte wire, half is 4: the first chunk carries the prefix and 4 bytes, and the
        // second carries the other 5.
        const qsizetype half = wire.size() / 2;
        send_(before + wire.left(half), knobs_.traceFrames);
        send_(wire.mid(half), true);
    } else {
        send_(before + wire, knobs_.traceFrames);
    }
}

} // namespace micsim
