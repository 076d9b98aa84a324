/*
 * Declares the microphone frame commands with their code bytes, and an EnumTable that pairs each
 * command with its name and the field types of its message. The inline helpers read that table:
 * code is the enumerator's value, payload the entry's field types, toString its text form, and
 * micCmdFromCode the command for a code byte.
 */
#pragma once

#include "ks_firmware_loader/src/mic/mdt.h"
#include "ks_firmware_loader/src/text/enum_table.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <span>

namespace ks {

// The commands of the microphone frame protocol; the enumerator is the code byte.
enum class MicCmd : quint8 {
    // The enumerators count up from 0 without gaps, so fileInfoReq is 3 and remoteCmdUnknownReply
    // is 28; inserting one renumbers every code after it.
    startRemoteCtrlModeReply = 0,
    exitRemoteCtrlReq,
    exitRemoteCtrlReply,
    fileInfoReq,
    fileInfoReply,
    fileSysInfoReq,
    fileSysInfoReply,
    fileRenameReq,
    fileRenameReply,
    fileDeleteReq,
    fileDeleteReply,
    fileDownloadReq,
    fileDownloadReply,
    fileDownloadDataInd,
    fileDownloadDataCfm,
    fileDownloadCompleteInd,
    fileDownloadCompleteCfm,
    fileXferAbortReq,
    fileXferAbortReply,
    fileUploadReq,
    fileUploadReply,
    fileUploadStartReq,
    fileUploadDataInd,
    fileUploadDataCfm,
    fileUploadCompleteInd,
    fileUploadCompleteCfm,
    debugCmdReq,
    remoteTraceInd,
    remoteCmdUnknownReply,
    // Set apart at 0xFF, so codes 29 to 254 name no command.
    none = 0xFF,
};

// The field types of a command's message, in order.
struct MicCmdPayload {
    // How many of the three slots hold field types; the rest are ignored.
    std::size_t fieldCount = 0;
    // Three slots, the most any command has; unused slots stay value-initialized, which is
    // MDT::bool_.
    std::array<MDT, 3> fields{};

    // Cuts the array at fieldCount: {1, {MDT::int32}} yields just int32.
    std::span<const MDT> types() const { return std::span<const MDT>(fields.data(), fieldCount); }
};

template <>
struct EnumTable<MicCmd> {
    static constexpr const char *type = "MicCmd";
    // One entry per enumerator, 30 in all, in enum order. Each pairs the command with its name and
    // its MicCmdPayload, whose types follow the order of the fields in the message;
    // fileSysInfoReply lists uint16, uint32, uint32.
    static constexpr std::array<EnumEntry<MicCmd, MicCmdPayload>, 30> entries{{
        {MicCmd::startRemoteCtrlModeReply, "startRemoteCtrlModeReply", {2, {MDT::bool_, MDT::string}}},
        {MicCmd::exitRemoteCtrlReq, "exitRemoteCtrlReq", {0, {}}},
        {MicCmd::exitRemoteCtrlReply, "exitRemoteCtrlReply", {1, {MDT::bool_}}},
        {MicCmd::fileInfoReq, "fileInfoReq", {1, {MDT::string}}},
        {MicCmd::fileInfoReply, "fileInfoReply", {2, {MDT::int32, MDT::uint32}}},
        {MicCmd::fileSysInfoReq, "fileSysInfoReq", {0, {}}},
        {MicCmd::fileSysInfoReply, "fileSysInfoReply", {3, {MDT::uint16, MDT::uint32, MDT::uint32}}},
        {MicCmd::fileRenameReq, "fileRenameReq", {2, {MDT::string, MDT::string}}},
        {MicCmd::fileRenameReply, "fileRenameReply", {1, {MDT::int32}}},
        {MicCmd::fileDeleteReq, "fileDeleteReq", {1, {MDT::string}}},
        {MicCmd::fileDeleteReply, "fileDeleteReply", {1, {MDT::int32}}},
        {MicCmd::fileDownloadReq, "fileDownloadReq", {2, {MDT::uint32, MDT::string}}},
        {MicCmd::fileDownloadReply, "fileDownloadReply", {1, {MDT::int32}}},
        {MicCmd::fileDownloadDataInd, "fileDownloadDataInd", {3, {MDT::uint32, MDT::uint16, MDT::bytes}}},
        {MicCmd::fileDownloadDataCfm, "fileDownloadDataCfm", {2, {MDT::int32, MDT::uint32}}},
        {MicCmd::fileDownloadCompleteInd, "fileDownloadCompleteInd", {1, {MDT::uint32}}},
        {MicCmd::fileDownloadCompleteCfm, "fileDownloadCompleteCfm", {1, {MDT::int32}}},
        {MicCmd::fileXferAbortReq, "fileXferAbortReq", {0, {}}},
        {MicCmd::fileXferAbortReply, "fileXferAbortReply", {1, {MDT::int32}}},
        {MicCmd::fileUploadReq, "fileUploadReq", {1, {MDT::string}}},
        {MicCmd::fileUploadReply, "fileUploadReply", {2, {MDT::uint32, MDT::int32}}},
        {MicCmd::fileUploadStartReq, "fileUploadStartReq", {0, {}}},
        {MicCmd::fileUploadDataInd, "fileUploadDataInd", {3, {MDT::uint32, MDT::uint16, MDT::bytes}}},
        {MicCmd::fileUploadDataCfm, "fileUploadDataCfm", {2, {MDT::int32, MDT::uint32}}},
        {MicCmd::fileUploadCompleteInd, "fileUploadCompleteInd", {1, {MDT::uint32}}},
        {MicCmd::fileUploadCompleteCfm, "fileUploadCompleteCfm", {1, {MDT::int32}}},
        {MicCmd::debugCmdReq, "debugCmdReq", {1, {MDT::string}}},
        {MicCmd::remoteTraceInd, "remoteTraceInd", {1, {MDT::string}}},
        {MicCmd::remoteCmdUnknownReply, "remoteCmdUnknownReply", {1, {MDT::byte}}},
        {MicCmd::none, "none", {0, {}}},
    }};
};

// The code byte for the command, for example 7 for fileRenameReq.
inline quint8 code(MicCmd cmd) { return static_cast<quint8>(cmd); }
// The field types of the command's message, in order.
inline std::span<const MDT> payload(MicCmd cmd) { return enumEntry(cmd).extra.types(); }
// The text form, taken through enumText and this table.
inline QString toString(MicCmd cmd) { return enumText(cmd); }
// Throws StateError "No element" for a code that no command has.
inline MicCmd micCmdFromCode(quint8 code) { return enumFromCode<MicCmd>(code); }

} // namespace ks
