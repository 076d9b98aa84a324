/*
 * Checks that MicFrameScanner finds LEDC-packed MicDataFrames in serial bytes however the bytes
 * are split into chunks, and reports every other flagged candidate as something other than a
 * frame. wireOf, badChecksumOf and paddedWireOf build the wire bytes. scanned feeds the chunks in
 * order to one scanner and turns each result into a command's text form or "bad", so every case
 * compares two string lists. Between calls the scanner keeps only the frame that is still open,
 * and pending() exposes it, so the tests check that after each case it holds nothing.
 */
#include "ks_firmware_loader/src/mic/ledc.h"
#include "ks_firmware_loader/src/mic/mic_frame_scanner.h"

#include <gtest/gtest.h>

namespace {

using ks::MicCmd;
using ks::MicDataFrame;

QByteArray wireOf(const MicDataFrame &frame) { return ks::LEDC::pack(frame.toBytes()); }

// Two frames with different commands, so the order in which the scanner reports them shows in the
// command names.
const MicDataFrame kEntered(MicCmd::startRemoteCtrlModeReply, {true, QStringLiteral("remote control on")});
const MicDataFrame kConfirmed(MicCmd::fileDownloadDataCfm, {qint64(0), qint64(3)});

// Flips the low bit of the byte before the last one on the wire; the test expects this to break
// the checksum, so the scanner must report "bad" and then go on to the next frame.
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
            // A scan result is a variant: anything that is not a MicDataFrame counts as a rejected
            // candidate and shows as "bad".
            found.append(frame ? ks::toString(frame->cmd()) : QStringLiteral("bad"));
        }
    }
    return found;
}

// '~' opens a candidate here. A stray one before console text gives one "bad" and the frame after
// it is still found. When more than kMaxFrameBytes follow the flag, the candidate is dropped
// without any "bad", and the later frame is still found.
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
        // A fresh scanner is used for each case, and at the end none of them may hold bytes of an
        // open frame.
        EXPECT_TRUE(scanner.pending().isEmpty()) << c.name;
    }
}

// A frame that decodes to kEntered and is exactly length bytes long on the wire: the decoder
// ignores bytes behind a message's fields, so plain filler pads it.
QByteArray paddedWireOf(qsizetype length) {
    const QByteArray message = kEntered.toBytes();
    // The checksum may need escaping: a last filler byte of another value changes it.
    const qsizetype first = std::max<qsizetype>(0, length - ks::LEDC::pack(message).size() - 2);
    // Starts from the filler count that would hit the length if packing added nothing, allowing
    // two bytes of slack. Trying last bytes 'a' to 'z' changes the checksum, and with it whether
    // escaping adds a byte, so some lengths that one filler byte cannot reach become reachable.
    for (qsizetype filler = first; filler <= length; ++filler) {
        for (char last = 'a'; last <= 'z'; ++last) {
            const QByteArray wire = ks::LEDC::pack(message + QByteArray(filler, 'f') + last);
            if (wire.size() == length) {
                return wire;
            }
        }
    }
    ADD_FAILURE() << "no padding gives " << length << " bytes";
    return {};
}

QByteArrayList byteByByte(const QByteArray &bytes) {
    QByteArrayList chunks;
    for (const char byte : bytes) {
        chunks.append(QByteArray(1, byte));
    }
    return chunks;
}

// The cap is inclusive: a frame of kCap - 1 or exactly kCap bytes is still found, while kCap + 1
// or 2 * kCap is dropped without "bad". In every case the frame that follows is still found, both
// from one chunk and byte by byte.
TEST(MicFrameScannerTest, TheSizeCapAppliesTheSameWayInOneChunkAndByteByByte) {
    constexpr qsizetype kCap = ks::MicFrameScanner::kMaxFrameBytes;
    const QString entered = QStringLiteral("MicCmd.startRemoteCtrlModeReply");
    const QString confirmed = QStringLiteral("MicCmd.fileDownloadDataCfm");
    const struct {
        qsizetype length;
        QStringList found;
    } cases[] = {
        {kCap - 1, {entered, confirmed}},
        {kCap, {entered, confirmed}},
        {kCap + 1, {confirmed}},
        {2 * kCap, {confirmed}},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = paddedWireOf(c.length) + wireOf(kConfirmed);
        ks::MicFrameScanner whole;
        EXPECT_EQ(scanned(whole, {bytes}), c.found) << c.length << " bytes in one chunk";
        ks::MicFrameScanner single;
        EXPECT_EQ(scanned(single, byteByByte(bytes)), c.found) << c.length << " bytes one by one";
        EXPECT_TRUE(single.pending().isEmpty()) << c.length;
    }
}

// Five thousand bytes of flagless text followed by four bytes of a frame leave exactly those four
// bytes pending, so the text is not kept. The rest of the frame then completes it.
TEST(MicFrameScannerTest, KeepsOnlyTheOpenFrameBetweenChunks) {
    ks::MicFrameScanner scanner;
    const QByteArray confirmed = wireOf(kConfirmed);
    EXPECT_TRUE(scanned(scanner, {QByteArray(5000, 't') + confirmed.left(4)}).isEmpty());
    EXPECT_EQ(scanner.pending(), confirmed.left(4));
    EXPECT_EQ(scanned(scanner, {confirmed.mid(4)}), QStringList{"MicCmd.fileDownloadDataCfm"});
}

} // namespace
