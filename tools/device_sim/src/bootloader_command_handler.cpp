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
        programmed_ = false;
        return statusOnly(request, BootloaderStatus::ok);
    case BootloaderCommand::programFlash: return programFlash(request);
    case BootloaderCommand::readProgramCrc: {
        BootloaderAnswer answer = statusOnly(request, BootloaderStatus::ok);
        appendLe16(answer.data, bootloaderCrc16(flash_));
        return answer;
    }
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
    flash_.append(request.data.sliced(programPrefixSize));
    programmed_ = true;
    return statusOnly(request, BootloaderStatus::ok);
}

bool BootloaderCommandHandler::needsReservation() const {
    return identity_.bootloader.blMajor == reservingMajorVersion && !reserved_;
}

} // namespace sim
