#include "tools/device_sim/src/bootloader_command_handler.h"

#include "tools/device_sim/src/boot_info.h"
#include "tools/device_sim/src/bootloader_codes.h"
#include "tools/device_sim/src/bootloader_crc.h"
#include "tools/device_sim/src/little_endian.h"

namespace sim {

namespace {

constexpr quint8 reservingMajorVersion = 2;
constexpr int programPrefixSize = 6;
const QByteArray programMarker(4, '\xFF');
constexpr qsizetype crcRequestSize = 10;
constexpr qsizetype crcRequestLengthAt = 4;
constexpr quint32 flashCapacity = 8 * 1024 * 1024;
constexpr char erasedByte = '\xFF';

BootloaderAnswer statusOnly(const BootloaderRequest &request, quint8 status) {
    BootloaderAnswer answer;
    answer.command = request.command;
    answer.status = status;
    return answer;
}

bool recordBytesAreValid(const QByteArray &data) {
    if (data.size() < programPrefixSize || !data.startsWith(programMarker)) {
        return false;
    }
    const int count = readLe16(data, programMarker.size());
    return count > 0 && count % firmwareRecordSize == 0 && count == data.size() - programPrefixSize;
}

} // namespace

BootloaderOutcome BootloaderCommandHandler::handle(const BootloaderRequest &request) {
    if (!request.wellFormed) {
        return {};
    }
    if (!request.crcMatches) {
        return {statusOnly(request, BootloaderStatus::crcError)};
    }
    if (request.command != BootloaderCommand::readBootInfo && request.sid != identity_.bootloader.sid) {
        return {statusOnly(request, BootloaderStatus::badSid)};
    }
    if (request.command == BootloaderCommand::resetRun) {
        reserved_ = false;
        return {std::nullopt, true};
    }
    return {execute(request)};
}

BootloaderAnswer BootloaderCommandHandler::execute(const BootloaderRequest &request) {
    switch (request.command) {
    case BootloaderCommand::readBootInfo: {
        BootloaderAnswer answer = statusOnly(request, BootloaderStatus::ok);
        answer.data = BootInfo::encode(identity_, address_);
        return answer;
    }
    case BootloaderCommand::reserveDevice: reserved_ = true; return statusOnly(request, BootloaderStatus::ok);
    case BootloaderCommand::eraseFlash:
        if (needsReservation()) {
            return statusOnly(request, BootloaderStatus::commandIgnored);
        }
        flash_.clear();
        lastProgramData_.clear();
        programmed_ = false;
        return statusOnly(request, BootloaderStatus::ok);
    case BootloaderCommand::programFlash: return programFlash(request);
    case BootloaderCommand::readProgramCrc: return readProgramCrc(request);
    default: return statusOnly(request, BootloaderStatus::badCommand);
    }
}

BootloaderAnswer BootloaderCommandHandler::programFlash(const BootloaderRequest &request) {
    if (needsReservation()) {
        return statusOnly(request, BootloaderStatus::commandIgnored);
    }
    if (!recordBytesAreValid(request.data)) {
        return statusOnly(request, BootloaderStatus::recordLengthError);
    }
    // Real records carry their addresses, so a frame sent again after its answer was lost lands
    // where it did the first time. These records carry none: a frame equal to the one before is
    // taken as such a repeat.
    if (request.data != lastProgramData_) {
        lastProgramAt_ = flash_.size();
    }
    flash_.resize(lastProgramAt_);
    flash_.append(request.data.sliced(programPrefixSize));
    lastProgramData_ = request.data;
    programmed_ = true;
    return statusOnly(request, BootloaderStatus::ok);
}

// The data is a file's trailer whose end field holds the program's length instead: start LE32,
// length LE32, CRC LE16. The image begins at the start address, and what lies beyond the
// programmed bytes reads as erased flash, so a wrong length gives another CRC.
BootloaderAnswer BootloaderCommandHandler::readProgramCrc(const BootloaderRequest &request) const {
    if (request.data.size() != crcRequestSize) {
        return statusOnly(request, BootloaderStatus::recordLengthError);
    }
    const quint32 length = readLe32(request.data, crcRequestLengthAt);
    if (length > flashCapacity) {
        return statusOnly(request, BootloaderStatus::recordLengthError);
    }
    QByteArray region = flash_.left(length);
    region.append(QByteArray(qsizetype{length} - region.size(), erasedByte));
    BootloaderAnswer answer = statusOnly(request, BootloaderStatus::ok);
    appendLe16(answer.data, bootloaderCrc16(region));
    return answer;
}

bool BootloaderCommandHandler::needsReservation() const {
    return identity_.bootloader.blMajor == reservingMajorVersion && !reserved_;
}

} // namespace sim
