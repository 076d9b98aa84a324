#pragma once

#include "ks_firmware_loader/src/mic/mdt.h"

#include <QString>
#include <QtGlobal>

#include <span>

namespace ks {

// The commands of the microphone frame protocol; the enumerator is the code byte.
enum class MicCmd : quint8 {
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
    none = 0xFF,
};

quint8 code(MicCmd cmd);
// The field types of the command's message, in order.
std::span<const MDT> payload(MicCmd cmd);
QString toString(MicCmd cmd);

// Throws StateError "No element" for a code that no command has.
MicCmd micCmdFromCode(quint8 code);

} // namespace ks
