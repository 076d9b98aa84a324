#include "tools/serial_standin/src/port_entry.h"

#include <cstdlib>
#include <sstream>
#include <utility>

namespace standin {

namespace {

constexpr const char *kPortsVariable = "KS_SERIAL_PORTS";
constexpr const char *kFaultsVariable = "KS_SERIAL_FAULTS";
constexpr char kEntrySeparator = ';';
constexpr char kFaultSeparator = ',';

// Empty pieces are dropped, so "a;;b;" yields only "a" and "b", and an empty text yields no parts.
std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    std::istringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

// "key=value" pairs of the variable, in order; entries without "=" are skipped.
std::vector<std::pair<std::string, std::string>> pairsOf(const char *variable) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const char *value = std::getenv(variable);
    if (!value) {
        return pairs;
    }
    for (const std::string &entry : split(value, kEntrySeparator)) {
        const auto equals = entry.find('=');
        // equals > 0 rejects an empty key such as "=x". Only the first '=' splits, so "a=b=c"
        // gives key "a" and value "b=c", and "com1=" gives an empty value.
        if (equals != std::string::npos && equals > 0) {
            pairs.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
        }
    }
    return pairs;
}

void applyFaults(PortEntry &entry, const std::string &faults) {
    for (const std::string &fault : split(faults, kFaultSeparator)) {
        // Flags are only ever set, never cleared, so faults from several pairs for one name
        // accumulate. Unknown fault words are ignored.
        entry.refuseOpen = entry.refuseOpen || fault == "refuse-open";
        entry.refuseConfig = entry.refuseConfig || fault == "refuse-config";
    }
}

} // namespace

std::vector<PortEntry> configuredPorts() {
    std::vector<PortEntry> ports;
    // Duplicate names give duplicate entries, in variable order; findPort returns the first of
    // them.
    for (const auto &[name, path] : pairsOf(kPortsVariable)) {
        ports.push_back(PortEntry{name, path});
    }
    for (const auto &[name, faults] : pairsOf(kFaultsVariable)) {
        // A faults pair applies to every entry with that name, and a pair that names no port is
        // ignored. "*" matches only a port literally named "*".
        for (PortEntry &port : ports) {
            if (port.name == name) {
                applyFaults(port, faults);
            }
        }
    }
    return ports;
}

bool listingRefused() {
    for (const auto &[name, faults] : pairsOf(kFaultsVariable)) {
        for (const std::string &fault : split(faults, kFaultSeparator)) {
            // Only the "*" key counts here; "refuse-list" under a port's name has no effect
            // anywhere.
            if (name == "*" && fault == "refuse-list") {
                return true;
            }
        }
    }
    return false;
}

std::optional<PortEntry> findPort(const std::string &name) {
    // The temporary vector lives for the whole loop, and the match is moved out because the vector
    // is discarded right after.
    for (PortEntry &port : configuredPorts()) {
        if (port.name == name) {
            return std::move(port);
        }
    }
    return std::nullopt;
}

} // namespace standin
