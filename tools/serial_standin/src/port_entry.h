#pragma once

#include <optional>
#include <string>
#include <vector>

namespace standin {

// One port of the stand-in: its name, the socket or pseudo-terminal behind it, and the faults
// that tests ask for.
struct PortEntry {
    std::string name;
    std::string path;
    bool refuseOpen = false;
    bool refuseConfig = false;
};

// KS_SERIAL_PORTS holds "name=path" pairs separated by ";", in list order; KS_SERIAL_FAULTS holds
// "name=fault,fault" pairs the same way, with the faults "refuse-open" and "refuse-config".
// Both are read anew at each call, so a test can change them between steps.
std::vector<PortEntry> configuredPorts();
// Whether KS_SERIAL_FAULTS holds "*=refuse-list": the port listing itself then fails.
bool listingRefused();
std::optional<PortEntry> findPort(const std::string &name);

} // namespace standin
