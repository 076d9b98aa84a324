/*
 * Describes each microphone command by its code, name and field types in one table, and answers
 * lookups by command or by code byte with a linear search. Only the first fieldCount slots of an
 * entry's fixed three-slot array count; payload cuts the span there, so the unused slots are never
 * read.
 */
#include "ks_firmware_loader/src/mic/mic_cmd.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <algorithm>
#include <array>

namespace ks {

namespace {

// The largest field count among the commands, reached by the three-field ones such as
// fileSysInfoReply.
constexpr std::size_t kMaxFields = 3;

struct MicCmdEntry {
    MicCmd cmd;
    const char *name;
    std::size_t fieldCount;
    std::array<MDT, kMaxFields> fields;
};

// Holds one entry for every enumerator, and entry() relies on that, because it dereferences the
// search result without a check.
constexpr std::array<MicCmdEntry, 30> kMicCmds{{
    {MicCmd::startRemoteCtrlModeReply, "startRemoteCtrlModeReply", 2, {MDT::bool_, MDT::string}},
    {MicCmd::exitRemoteCtrlReq, "exitRemoteCtrlReq", 0, {}},
    {MicCmd::exitRemoteCtrlReply, "exitRemoteCtrlReply", 1, {MDT::bool_}},
    {MicCmd::fileInfoReq, "fileInfoReq", 1, {MDT::string}},
    {MicCmd::fileInfoReply, "fileInfoReply", 2, {MDT::int32, MDT::uint32}},
    {MicCmd::fileSysInfoReq, "fileSysInfoReq", 0, {}},
    {MicCmd::fileSysInfoReply, "fileSysInfoReply", 3, {MDT::uint16, MDT::uint32, MDT::uint32}},
    {MicCmd::fileRenameReq, "fileRenameReq", 2, {MDT::string, MDT::string}},
    {MicCmd::fileRenameReply, "fileRenameReply", 1, {MDT::int32}},
    {MicCmd::fileDeleteReq, "fileDeleteReq", 1, {MDT::string}},
    {MicCmd::fileDeleteReply, "fileDeleteReply", 1, {MDT::int32}},
    {MicCmd::fileDownloadReq, "fileDownloadReq", 2, {MDT::uint32, MDT::string}},
    {MicCmd::fileDownloadReply, "fileDownloadReply", 1, {MDT::int32}},
    {MicCmd::fileDownloadDataInd, "fileDownloadDataInd", 3, {MDT::uint32, MDT::uint16, MDT::bytes}},
    {MicCmd::fileDownloadDataCfm, "fileDownloadDataCfm", 2, {MDT::int32, MDT::uint32}},
    {MicCmd::fileDownloadCompleteInd, "fileDownloadCompleteInd", 1, {MDT::uint32}},
    {MicCmd::fileDownloadCompleteCfm, "fileDownloadCompleteCfm", 1, {MDT::int32}},
    {MicCmd::fileXferAbortReq, "fileXferAbortReq", 0, {}},
    {MicCmd::fileXferAbortReply, "fileXferAbortReply", 1, {MDT::int32}},
    {MicCmd::fileUploadReq, "fileUploadReq", 1, {MDT::string}},
    {MicCmd::fileUploadReply, "fileUploadReply", 2, {MDT::uint32, MDT::int32}},
    {MicCmd::fileUploadStartReq, "fileUploadStartReq", 0, {}},
    {MicCmd::fileUploadDataInd, "fileUploadDataInd", 3, {MDT::uint32, MDT::uint16, MDT::bytes}},
    {MicCmd::fileUploadDataCfm, "fileUploadDataCfm", 2, {MDT::int32, MDT::uint32}},
    {MicCmd::fileUploadCompleteInd, "fileUploadCompleteInd", 1, {MDT::uint32}},
    {MicCmd::fileUploadCompleteCfm, "fileUploadCompleteCfm", 1, {MDT::int32}},
    {MicCmd::debugCmdReq, "debugCmdReq", 1, {MDT::string}},
    {MicCmd::remoteTraceInd, "remoteTraceInd", 1, {MDT::string}},
    {MicCmd::remoteCmdUnknownReply, "remoteCmdUnknownReply", 1, {MDT::byte}},
    {MicCmd::none, "none", 0, {}},
}};

const MicCmdEntry *findEntry(quint8 code) {
    const auto it = std::find_if(kMicCmds.begin(), kMicCmds.end(),
                                 [code](const MicCmdEntry &e) { return static_cast<quint8>(e.cmd) == code; });
    return it == kMicCmds.end() ? nullptr : &*it;
}

const MicCmdEntry &entry(MicCmd cmd) { return *findEntry(static_cast<quint8>(cmd)); }

} // namespace

// The code byte is the enumerator's value, for example 28 for remoteCmdUnknownReply.
quint8 code(MicCmd cmd) { return static_cast<quint8>(cmd); }

std::span<const MDT> payload(MicCmd cmd) {
    const MicCmdEntry &e = entry(cmd);
    // For example, fileSysInfoReply gives uint16, uint32, uint32, and fileSysInfoReq gives an
    // empty span.
    return std::span<const MDT>(e.fields.data(), e.fieldCount);
}

// Puts "MicCmd." before the entry's name, as in "MicCmd.fileInfoReq".
QString toString(MicCmd cmd) { return QStringLiteral("MicCmd.") + QLatin1String(entry(cmd).name); }

MicCmd micCmdFromCode(quint8 code) {
    const MicCmdEntry *found = findEntry(code);
    // Codes 29 to 254 belong to no command and throw StateError "No element".
    if (!found) {
        throw StateError(QStringLiteral("No element"));
    }
    return found->cmd;
}

} // namespace ks
