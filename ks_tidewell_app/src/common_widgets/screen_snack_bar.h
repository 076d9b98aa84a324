#pragma once

#include <QString>

namespace tidewell {

class ProviderContainer;

// Queues a snack bar with the screens' own display time in the window's message area; nothing
// when the window has none.
void showScreenSnackBar(ProviderContainer &container, const QString &message);

} // namespace tidewell
