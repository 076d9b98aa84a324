#pragma once

#include <QString>

namespace tidewell {

class ProviderContainer;

// Hands an error text to the screens' error controller, which shows it as a snack bar, without
// waiting for it to be shown.
void showMicErrorNotice(ProviderContainer &container, const QString &text);

} // namespace tidewell
