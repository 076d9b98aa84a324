/*
 * Tests for the code tables of bootloader commands, return codes, microphone commands and their
 * error codes, plus the field types of microphone payloads. Each enumerator maps to a wire code, a
 * text and a toString form, and each fromCode lookup inverts the mapping. A code missing from a
 * table makes its lookup throw StateError with "No element". Each vector pairs every enumerator
 * with its values, so one loop checks both directions. MicCmd entries also list, in order, the
 * field types that make up the command's payload, and MDT gives each field type's size in bytes.
 */
#include "codec_test_support.h"

#include "ks_firmware_loader/src/bootloader/cmd_id.h"
#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/mic/mdt.h"
#include "ks_firmware_loader/src/mic/mic_cmd.h"
#include "ks_firmware_loader/src/mic/mic_cmd_err.h"
#include "ks_firmware_loader/src/bootloader/return_code.h"

#include <gtest/gtest.h>

#include <vector>

namespace ks {
namespace {

using testing_support::throwsWith;

struct CmdIDCase {
    CmdID cmd;
    quint8 code;
    const char *text;
    const char *textForm;
};

// The size of this vector is the count of valid codes checked below, so an enumerator added to
// CmdID needs an entry here too.
const std::vector<CmdIDCase> kCmdIDCases{
    {CmdID::readBootInfo, 0x01, "READ_BOOT_INFO", "CmdID.readBootInfo"},
    {CmdID::resetRun, 0x02, "RESET_RUN", "CmdID.resetRun"},
    {CmdID::setTransport, 0x03, "SET_TRANSPORT", "CmdID.setTransport"},
    {CmdID::readTransportInfo, 0x04, "READ_TRANSPORT_INFO", "CmdID.readTransportInfo"},
    {CmdID::writeTransportInfo, 0x05, "WRITE_TRANSPORT_INFO", "CmdID.writeTransportInfo"},
    {CmdID::reserveDevice, 0x06, "RESERVE_DEVICE", "CmdID.reserveDevice"},
    {CmdID::renewReservation, 0x07, "RENEW_RESERVATION", "CmdID.renewReservation"},
    {CmdID::releaseReservation, 0x08, "RELEASE_RESERVATION", "CmdID.releaseReservation"},
    {CmdID::eraseFlash, 0x10, "ERASE_FLASH", "CmdID.eraseFlash"},
    {CmdID::programFlash, 0x20, "PROGRAM_FLASH", "CmdID.programFlash"},
    {CmdID::readProgramCRC, 0x30, "READ_PROGRAM_CRC", "CmdID.readProgramCRC"},
};

TEST(CmdIDTest, CodesTextsAndLookup) {
    for (const CmdIDCase &c : kCmdIDCases) {
        SCOPED_TRACE(c.textForm);
        EXPECT_EQ(code(c.cmd), c.code);
        EXPECT_EQ(text(c.cmd), c.text);
        EXPECT_EQ(toString(c.cmd), c.textForm);
        EXPECT_EQ(cmdIdFromCode(c.code), c.cmd);
    }
}

TEST(CmdIDTest, EveryOtherCodeHasNoElement) {
    int known = 0;
    // Looks up all 256 byte values and counts those that succeed; exactly the 11 listed codes
    // must.
    for (int value = 0; value <= 0xFF; ++value) {
        try {
            cmdIdFromCode(static_cast<quint8>(value));
            ++known;
        } catch (const StateError &e) {
            EXPECT_EQ(e.message(), "No element");
        }
    }
    EXPECT_EQ(known, static_cast<int>(kCmdIDCases.size()));
}

struct ReturnCodeCase {
    ReturnCode status;
    quint8 code;
    const char *text;
    const char *textForm;
};

// commandCRCError and programCRCError share the text "CRC_ERROR" but differ in code and in
// toString form, so only the latter tells them apart.
const std::vector<ReturnCodeCase> kReturnCodeCases{
    {ReturnCode::ok, 0x00, "OK", "ReturnCode.ok"},
    {ReturnCode::badFrame, 0x01, "BAD_FRAME", "ReturnCode.badFrame"},
    {ReturnCode::badSID, 0x02, "BAD_SID", "ReturnCode.badSID"},
    {ReturnCode::commandCRCError, 0x03, "CRC_ERROR", "ReturnCode.commandCRCError"},
    {ReturnCode::badCommand, 0x04, "BAD_COMMAND", "ReturnCode.badCommand"},
    {ReturnCode::commandIgnored, 0x05, "COMMAND_IGNORED", "ReturnCode.commandIgnored"},
    {ReturnCode::recordLengthError, 0x10, "RECORD_LENGTH_ERROR", "ReturnCode.recordLengthError"},
    {ReturnCode::programCRCError, 0x11, "CRC_ERROR", "ReturnCode.programCRCError"},
    {ReturnCode::badRecordType, 0x12, "BAD_RECORD_TYPE", "ReturnCode.badRecordType"},
    {ReturnCode::writeError, 0x13, "WRITE_ERROR", "ReturnCode.writeError"},
    {ReturnCode::encryptedSizeError, 0x20, "ENCRYPTED_SIZE_ERROR", "ReturnCode.encryptedSizeError"},
    {ReturnCode::decryptedSizeError, 0x21, "DECRYPTED_SIZE_ERROR", "ReturnCode.decryptedSizeError"},
    {ReturnCode::unknownError, 0xFF, "UNKNOWN_ERROR", "ReturnCode.unknownError"},
};

TEST(ReturnCodeTest, CodesTextsAndLookup) {
    for (const ReturnCodeCase &c : kReturnCodeCases) {
        SCOPED_TRACE(c.textForm);
        EXPECT_EQ(code(c.status), c.code);
        EXPECT_EQ(text(c.status), c.text);
        EXPECT_EQ(toString(c.status), c.textForm);
        EXPECT_EQ(returnCodeFromCode(c.code), c.status);
    }
}

TEST(ReturnCodeTest, UnlistedCodesHaveNoElement) {
    // Codes next to the listed ones: 0x06 just past commandIgnored, 0x0F just before
    // recordLengthError, 0x14 past writeError, 0x22 past decryptedSizeError, and 0xFE just before
    // unknownError.
    for (const quint8 value : {0x06, 0x0F, 0x14, 0x22, 0x30, 0xFE}) {
        EXPECT_TRUE(throwsWith<StateError>([&] { returnCodeFromCode(value); }, "No element")) << int(value);
    }
}

struct MicCmdCase {
    MicCmd cmd;
    quint8 code;
    const char *textForm;
    std::vector<MDT> payload;
};

// Codes 0 to 28 run without gaps, and none sits apart at 0xFF. An empty payload means the command
// carries only its code.
const std::vector<MicCmdCase> kMicCmdCases{
    {MicCmd::startRemoteCtrlModeReply, 0, "MicCmd.startRemoteCtrlModeReply", {MDT::bool_, MDT::string}},
    {MicCmd::exitRemoteCtrlReq, 1, "MicCmd.exitRemoteCtrlReq", {}},
    {MicCmd::exitRemoteCtrlReply, 2, "MicCmd.exitRemoteCtrlReply", {MDT::bool_}},
    {MicCmd::fileInfoReq, 3, "MicCmd.fileInfoReq", {MDT::string}},
    {MicCmd::fileInfoReply, 4, "MicCmd.fileInfoReply", {MDT::int32, MDT::uint32}},
    {MicCmd::fileSysInfoReq, 5, "MicCmd.fileSysInfoReq", {}},
    {MicCmd::fileSysInfoReply, 6, "MicCmd.fileSysInfoReply", {MDT::uint16, MDT::uint32, MDT::uint32}},
    {MicCmd::fileRenameReq, 7, "MicCmd.fileRenameReq", {MDT::string, MDT::string}},
    {MicCmd::fileRenameReply, 8, "MicCmd.fileRenameReply", {MDT::int32}},
    {MicCmd::fileDeleteReq, 9, "MicCmd.fileDeleteReq", {MDT::string}},
    {MicCmd::fileDeleteReply, 10, "MicCmd.fileDeleteReply", {MDT::int32}},
    {MicCmd::fileDownloadReq, 11, "MicCmd.fileDownloadReq", {MDT::uint32, MDT::string}},
    {MicCmd::fileDownloadReply, 12, "MicCmd.fileDownloadReply", {MDT::int32}},
    {MicCmd::fileDownloadDataInd, 13, "MicCmd.fileDownloadDataInd", {MDT::uint32, MDT::uint16, MDT::bytes}},
    {MicCmd::fileDownloadDataCfm, 14, "MicCmd.fileDownloadDataCfm", {MDT::int32, MDT::uint32}},
    {MicCmd::fileDownloadCompleteInd, 15, "MicCmd.fileDownloadCompleteInd", {MDT::uint32}},
    {MicCmd::fileDownloadCompleteCfm, 16, "MicCmd.fileDownloadCompleteCfm", {MDT::int32}},
    {MicCmd::fileXferAbortReq, 17, "MicCmd.fileXferAbortReq", {}},
    {MicCmd::fileXferAbortReply, 18, "MicCmd.fileXferAbortReply", {MDT::int32}},
    {MicCmd::fileUploadReq, 19, "MicCmd.fileUploadReq", {MDT::string}},
    {MicCmd::fileUploadReply, 20, "MicCmd.fileUploadReply", {MDT::uint32, MDT::int32}},
    {MicCmd::fileUploadStartReq, 21, "MicCmd.fileUploadStartReq", {}},
    {MicCmd::fileUploadDataInd, 22, "MicCmd.fileUploadDataInd", {MDT::uint32, MDT::uint16, MDT::bytes}},
    {MicCmd::fileUploadDataCfm, 23, "MicCmd.fileUploadDataCfm", {MDT::int32, MDT::uint32}},
    {MicCmd::fileUploadCompleteInd, 24, "MicCmd.fileUploadCompleteInd", {MDT::uint32}},
    {MicCmd::fileUploadCompleteCfm, 25, "MicCmd.fileUploadCompleteCfm", {MDT::int32}},
    {MicCmd::debugCmdReq, 26, "MicCmd.debugCmdReq", {MDT::string}},
    {MicCmd::remoteTraceInd, 27, "MicCmd.remoteTraceInd", {MDT::string}},
    {MicCmd::remoteCmdUnknownReply, 28, "MicCmd.remoteCmdUnknownReply", {MDT::byte}},
    {MicCmd::none, 0xFF, "MicCmd.none", {}},
};

TEST(MicCmdTest, CodesPayloadsAndLookup) {
    for (const MicCmdCase &c : kMicCmdCases) {
        SCOPED_TRACE(c.textForm);
        EXPECT_EQ(code(c.cmd), c.code);
        EXPECT_EQ(toString(c.cmd), c.textForm);
        // payload() returns a span, so it is copied into a vector for comparison.
        const std::span<const MDT> fields = payload(c.cmd);
        EXPECT_EQ(std::vector<MDT>(fields.begin(), fields.end()), c.payload);
        EXPECT_EQ(micCmdFromCode(c.code), c.cmd);
    }
}

TEST(MicCmdTest, CodesBetweenTheTableAndNoneHaveNoElement) {
    // Every value from 29 to 0xFE throws, which leaves 0 to 28 and 0xFF as the only valid codes.
    for (int value = 29; value < 0xFF; ++value) {
        EXPECT_TRUE(throwsWith<StateError>([&] { micCmdFromCode(static_cast<quint8>(value)); }, "No element")) << value;
    }
}

struct MicCmdErrCase {
    MicCmdErr err;
    qint32 code;
    const char *textForm;
};

// Every error code is negative and ok is 0. The entries run from the most negative code up.
const std::vector<MicCmdErrCase> kMicCmdErrCases{
    {MicCmdErr::outOfMemoryError, -261, "MicCmdErr.outOfMemoryError"},
    {MicCmdErr::checksumError, -260, "MicCmdErr.checksumError"},
    {MicCmdErr::writeError, -259, "MicCmdErr.writeError"},
    {MicCmdErr::sequenceError, -258, "MicCmdErr.sequenceError"},
    {MicCmdErr::stateError, -257, "MicCmdErr.stateError"},
    {MicCmdErr::fileNotFound, -256, "MicCmdErr.fileNotFound"},
    {MicCmdErr::lfsCorrupt, -84, "MicCmdErr.lfsCorrupt"},
    {MicCmdErr::lfsNoattr, -61, "MicCmdErr.lfsNoattr"},
    {MicCmdErr::lfsNotempty, -39, "MicCmdErr.lfsNotempty"},
    {MicCmdErr::lfsNametoolong, -36, "MicCmdErr.lfsNametoolong"},
    {MicCmdErr::lfsNospc, -28, "MicCmdErr.lfsNospc"},
    {MicCmdErr::lfsFbig, -27, "MicCmdErr.lfsFbig"},
    {MicCmdErr::lfsInval, -22, "MicCmdErr.lfsInval"},
    {MicCmdErr::lfsIsdir, -21, "MicCmdErr.lfsIsdir"},
    {MicCmdErr::lfsNotdir, -20, "MicCmdErr.lfsNotdir"},
    {MicCmdErr::lfsExist, -17, "MicCmdErr.lfsExist"},
    {MicCmdErr::lfsNomem, -12, "MicCmdErr.lfsNomem"},
    {MicCmdErr::lfsBadf, -9, "MicCmdErr.lfsBadf"},
    {MicCmdErr::lfsIo, -5, "MicCmdErr.lfsIo"},
    {MicCmdErr::lfsNoent, -2, "MicCmdErr.lfsNoent"},
    {MicCmdErr::ok, 0, "MicCmdErr.ok"},
};

TEST(MicCmdErrTest, CodesTextFormsAndLookup) {
    for (const MicCmdErrCase &c : kMicCmdErrCases) {
        SCOPED_TRACE(c.textForm);
        EXPECT_EQ(code(c.err), c.code);
        EXPECT_EQ(toString(c.err), c.textForm);
        EXPECT_EQ(micCmdErrFromCode(c.code), c.err);
    }
}

TEST(MicCmdErrTest, UnlistedCodesHaveNoElement) {
    // Each is one step past a listed code, except the last: 0x100000000 - 256 = 4294967040. Its
    // low 32 bits equal fileNotFound's -256, yet it still has no element.
    for (const qint64 value : {-262LL, -255LL, -85LL, -1LL, 1LL, 0x100000000LL - 256}) {
        EXPECT_TRUE(throwsWith<StateError>([&] { micCmdErrFromCode(value); }, "No element")) << value;
    }
}

struct MdtCase {
    MDT type;
    int size;
    const char *textForm;
};

TEST(MDTTest, SizesAndTextForms) {
    // bytes and string have size -1, so their length is not fixed by the type.
    const std::vector<MdtCase> cases{
        {MDT::bool_, 1, "MDT.bool"},     {MDT::byte, 1, "MDT.byte"},     {MDT::bytes, -1, "MDT.bytes"},
        {MDT::string, -1, "MDT.string"}, {MDT::uint16, 2, "MDT.uint16"}, {MDT::int32, 4, "MDT.int32"},
        {MDT::uint32, 4, "MDT.uint32"},
    };
    for (const MdtCase &c : cases) {
        SCOPED_TRACE(c.textForm);
        EXPECT_EQ(size(c.type), c.size);
        EXPECT_EQ(toString(c.type), c.textForm);
    }
}

} // namespace
} // namespace ks
