/*
 * Answers the microphone's text console. reply() matches a command line either exactly or by its
 * first word, reads or changes the shared MicState, and returns the reply as lines built by
 * lines(). Unmatched lines, and known commands with an argument they do not accept, get the same
 * unknown-command line. directoryListing can also be called on its own and lists the files in the
 * map's key order.
 */
#include "tools/mic_sim/src/console_responder.h"

#include <QStringList>

namespace micsim {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
// %1 takes a name. rename prints this line once with the old name and once, indented by two
// spaces, with the new one.
const QString kNameSetting = QStringLiteral("handset_name \t[0x0000A2C4]\t= %1\t: string[17]");

// Every line, the last one included, ends in CR LF: {"a", "b"} gives "a\r\nb\r\n".
QString lines(const QStringList &texts) { return texts.join(kLineEnd) + kLineEnd; }

QString unknown(const QString &line) { return lines({QStringLiteral("!! Unknown command: %1 !!").arg(line)}); }

} // namespace

QString ConsoleResponder::reply(const QString &line) {
    // section splits off the first word and keeps everything after the first space as the
    // argument. For name "Mic 2", command is name and argument is "Mic 2" with its quotes. A line
    // with no space gets an empty argument.
    const QString command = line.section(u' ', 0, 0);
    const QString argument = line.section(u' ', 1);
    // Exact matches are tested before prefix matches. So a bare "name" reads the name, while
    // "name" with an argument falls through to rename. Matching is case-sensitive: "status" is
    // unknown, while "STATUS" answers.
    if (line == u"dect ipei read") {
        return lines({QStringLiteral("IdNumber(RFPI/IPEI) = ") + state_.ipei});
    }
    if (line == u"sysid get") {
        return lines({QStringLiteral("SysID: ") + state_.pid});
    }
    if (line == u"name") {
        return lines({QStringLiteral("<<< Handset name: %1 >>>").arg(state_.name)});
    }
    if (command == u"name") {
        return rename(argument);
    }
    if (line == u"ver") {
        return lines({QStringLiteral("Bootloader 2.1"), QStringLiteral("*** %1 Firmware %2 ***").arg(state_.model, state_.version)});
    }
    if (line == u"shadeon") {
        return lines({QStringLiteral("==== Shadeon Mode %1 ====").arg(state_.privacyMode)});
    }
    if (line == u"dect locale") {
        return lines({QStringLiteral(">>> DECT mode = %1 <<<").arg(state_.region)});
    }
    if (line == u"base_station") {
        return lines({state_.rfpi ? QStringLiteral("RFPI: ") + *state_.rfpi : QStringLiteral("Not locked to any base station")});
    }
    if (line == u"battery") {
        return lines({QStringLiteral("Battery level is %1 (%2 mV)").arg(state_.batteryStatus).arg(state_.batteryMillivolts)});
    }
    if (command == u"watchdog") {
        return watchdog(argument);
    }
    if (command == u"beep") {
        // Empty parts are skipped, so "beep 1  2" answers "Called Beep(1, 2)". A bare "beep" gives
        // "Called Beep()".
        const QStringList values = argument.split(u' ', Qt::SkipEmptyParts);
        return lines({QStringLiteral("Called Beep(%1)").arg(values.join(QStringLiteral(", ")))});
    }
    if (line == u"led_test") {
        return lines({QStringLiteral("LED test: red, green, both")});
    }
    if (line == u"flash filesys dir") {
        return directoryListing();
    }
    if (line == u"STATUS") {
        return lines({state_.registering ? QStringLiteral("Handset in registration mode") : QStringLiteral("Handset idle")});
    }
    if (line == u"REGISTER") {
        return toggleRegistration();
    }
    return unknown(line);
}

QString ConsoleResponder::rename(const QString &argument) {
    // A lone double quote fails the size check even though it both starts and ends the argument.
    const bool quoted = argument.size() >= 2 && argument.startsWith(u'"') && argument.endsWith(u'"');
    if (!quoted) {
        return unknown(QStringLiteral("name ") + argument);
    }
    const QString oldName = state_.name;
    // Strips the two quotes, so "Mic 2" in quotes becomes Mic 2. Two quotes with nothing between
    // them set an empty name.
    state_.name = argument.mid(1, argument.size() - 2);
    return lines({kNameSetting.arg(oldName), QStringLiteral("  ") + kNameSetting.arg(state_.name)});
}

QString ConsoleResponder::watchdog(const QString &argument) {
    // A bare "watchdog" only reports the setting, and on or off set it first. Any other argument
    // changes nothing and is answered as unknown.
    if (argument == u"on" || argument == u"off") {
        state_.watchdogEnabled = argument == u"on";
    } else if (!argument.isEmpty()) {
        return unknown(QStringLiteral("watchdog ") + argument);
    }
    return lines({QStringLiteral("Activity Watchdog ") +
                  (state_.watchdogEnabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"))});
}

QString ConsoleResponder::toggleRegistration() {
    // Each REGISTER flips the mode, so a second one aborts the registration the first one started.
    state_.registering = !state_.registering;
    return lines({state_.registering ? QStringLiteral("Entering registration mode") : QStringLiteral("Registration aborted")});
}

QString ConsoleResponder::directoryListing() const {
    QStringList listing{QStringLiteral("<<< Begin Directory Listing >>>")};
    for (auto it = state_.files.cbegin(); it != state_.files.cend(); ++it) {
        // Keys begin with '/', which mid(1) drops. The default "/config.bin" holding 512 bytes is
        // listed as "512 config.bin".
        listing.append(QStringLiteral("%1 %2").arg(it.value().size()).arg(it.key().mid(1)));
    }
    listing.append(QStringLiteral("<<< End Directory Listing >>>"));
    return lines(listing);
}

} // namespace micsim
