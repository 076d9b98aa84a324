#pragma once

#include <QString>
#include <QtGlobal>

namespace ks {

// Status codes in the int32 field of microphone replies: flash file system errors from -2 to -84,
// the microphone's own from -256 down.
enum class MicCmdErr : qint32 {
    outOfMemoryError = -261,
    checksumError = -260,
    writeError = -259,
    sequenceError = -258,
    stateError = -257,
    fileNotFound = -256,
    lfsCorrupt = -84,
    lfsNoattr = -61,
    lfsNotempty = -39,
    lfsNametoolong = -36,
    lfsNospc = -28,
    lfsFbig = -27,
    lfsInval = -22,
    lfsIsdir = -21,
    lfsNotdir = -20,
    lfsExist = -17,
    lfsNomem = -12,
    lfsBadf = -9,
    lfsIo = -5,
    lfsNoent = -2,
    ok = 0,
};

qint32 code(MicCmdErr err);
QString toString(MicCmdErr err);

// Throws StateError "No element" for a code that no status has.
MicCmdErr micCmdErrFromCode(qint64 code);

} // namespace ks
