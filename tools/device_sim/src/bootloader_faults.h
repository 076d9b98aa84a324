#pragma once

#include <QMap>

#include <chrono>
#include <optional>

namespace sim {

// Ways the bootloader misbehaves on one command; all off by default.
struct BootloaderCommandFaults {
    // The first k requests of the command are recorded but neither carried out nor answered, as if
    // lost on the way, so that a retry finds the device unchanged.
    int dropFirstAnswers = 0;
    // The first k requests of the command are carried out, but their answers are lost on the way
    // back, so that a retry repeats what the device has already done.
    int loseFirstAnswers = 0;
    std::chrono::milliseconds answerDelay{0};
    // Replaces the status byte of the answer (its data stays).
    std::optional<quint8> forceStatus;
    // Echoes this command code instead of the request's.
    std::optional<quint8> echoCommand;
    // Sends a CRC that does not match the answer's bytes.
    bool corruptCrc = false;
};

// Ways the network bootloader misbehaves; all off by default.
struct BootloaderFaults {
    // Keyed by command code (BootloaderCommand).
    QMap<quint8, BootloaderCommandFaults> commands;
    // Receives and records but neither carries out nor answers anything.
    bool silent = false;
    // After this many PROGRAM_FLASH requests the whole device goes dead (DeviceMode::dead).
    std::optional<int> dieAfterProgramFrames;
    // Carries requests out but answers with bytes that are not a frame.
    bool malformedFrames = false;
    // Confirms RESET_RUN before it restarts, as some devices do, instead of restarting silently.
    bool answerResetRun = false;

    BootloaderCommandFaults forCommand(quint8 command) const { return commands.value(command); }
};

} // namespace sim
