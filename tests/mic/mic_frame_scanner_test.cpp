#include "ks_firmware_loader/src/mic/ledc.h"
#include "ks_firmware_loader/src/mic/mic_frame_scanner.h"

#include <gtest/gtest.h>

namespace {

using ks::MicCmd;
using ks::MicDataFrame;

QByteArray wireOf(const MicDataFrame &frame) { return ks::LEDC::pack(frame.toBytes()); }

const MicDataFrame kEntered(MicCmd::startRemoteCtrlModeReply, {true, QStringLiteral("remote control on")});
const MicDataFrame kConfirmed(MicCmd::fileDownloadDataCfm, {qint64(0), qint64(3)});

QByteArray badChecksumOf(const MicDataFrame &frame) {
    QByteArray wire = wireOf(frame);
    wire[wire.size() - 2] = static_cast<char>(wire.at(wire.size() - 2) ^ 0x01);
    return wire;
}

// What the scanner finds in the chunks, in order: a command's text form or "bad".
QStringList scanned(ks::MicFrameScanner &scanner, const QByteArrayList &chunks) {
    QStringList found;
    for (const QByteArray &chunk : chunks) {
        for (const ks::MicFrameScanner::Found &candidate : scanner.scan(chunk)) {
            const auto *frame = std::get_if<MicDataFrame>(&candidate);
            found.append(frame ? ks::toString(frame->cmd()) : QStringLiteral("bad"));
        }
    }
    return found;
}

TEST(MicFrameScannerTest, FindsEveryFrameOnceWhereverChunksEndAndResynchronisesAfterStrayFlags) {
    const QByteArray entered = wireOf(kEntered);
    const QByteArray confirmed = wireOf(kConfirmed);
    const struct {
        const char *name;
        QByteArrayList chunks;
        QStringList found;
    } cases[] = {
        {"one frame", {entered}, {"MicCmd.startRemoteCtrlModeReply"}},
        {"a frame cut in three", {entered.left(2), entered.mid(2, 5), entered.mid(7)}, {"MicCmd.startRemoteCtrlModeReply"}},
        {"two frames in one chunk", {entered + confirmed}, {"MicCmd.startRemoteCtrlModeReply", "MicCmd.fileDownloadDataCfm"}},
        {"a stray flag in console text just before the frame", {"~ok\r\n" + entered},
         {"bad", "MicCmd.startRemoteCtrlModeReply"}},
        {"a stray flag a chunk before the frame", {"~ok\r\n", entered}, {"bad", "MicCmd.startRemoteCtrlModeReply"}},
        {"a frame with a bad checksum just before the frame", {badChecksumOf(kEntered) + confirmed},
         {"bad", "MicCmd.fileDownloadDataCfm"}},
        {"text without flags", {"[ 1234] pm: tick 5\r\n"}, {}},
        {"a stray flag followed by more text than any frame holds",
         {"~" + QByteArray(ks::MicFrameScanner::kMaxFrameBytes + 1, 'x'), "y\r\n" + confirmed},
         {"MicCmd.fileDownloadDataCfm"}},
    };
    for (const auto &c : cases) {
        ks::MicFrameScanner scanner;
        EXPECT_EQ(scanned(scanner, c.chunks), c.found) << c.name;
        EXPECT_TRUE(scanner.pending().isEmpty()) << c.name;
    }
}

TEST(MicFrameScannerTest, KeepsOnlyTheOpenFrameBetweenChunks) {
    ks::MicFrameScanner scanner;
    const QByteArray confirmed = wireOf(kConfirmed);
    EXPECT_TRUE(scanned(scanner, {QByteArray(5000, 't') + confirmed.left(4)}).isEmpty());
    EXPECT_EQ(scanner.pending(), confirmed.left(4));
    EXPECT_EQ(scanned(scanner, {confirmed.mid(4)}), QStringList{"MicCmd.fileDownloadDataCfm"});
}

} // namespace
