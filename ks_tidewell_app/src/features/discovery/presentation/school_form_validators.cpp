/*
 * Turns each add-form field's text into an optional message, with none when the text is valid.
 * Addresses are parsed with tryToIPv4, and the range check orders them by their toInt values.
 */
#include "ks_tidewell_app/src/features/discovery/presentation/school_form_validators.h"

#include "ks_tidewell_app/src/utils/ipv4_extensions.h"

namespace tidewell::SchoolFormValidators {

std::optional<QString> nameMessage(const QString &name) {
    if (name.size() < kMinimumNameLength) {
        return kTooShort;
    }
    return std::nullopt;
}

std::optional<QString> startIpMessage(const QString &start) {
    if (!StringExtension::tryToIPv4(start)) {
        return kInvalidIp;
    }
    return std::nullopt;
}

std::optional<QString> endIpMessage(const QString &start, const QString &end) {
    const auto endAddress = StringExtension::tryToIPv4(end);
    if (!endAddress) {
        return kInvalidIp;
    }
    const auto startAddress = StringExtension::tryToIPv4(start);
    // The start field shows its own message.
    if (!startAddress) {
        return std::nullopt;
    }
    // Only an end below the start is refused. The comparison uses the parsed addresses' integer
    // values, not their text.
    if (InternetAddressExtension::toInt(*endAddress) < InternetAddressExtension::toInt(*startAddress)) {
        return kInvalidRange;
    }
    return std::nullopt;
}

} // namespace tidewell::SchoolFormValidators
