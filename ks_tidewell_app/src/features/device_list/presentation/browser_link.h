#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>

namespace tidewell {

class ProviderContainer;

// Opens the address in the browser through the screens' launcher. Fails with "Could not launch "
// and the address when the launcher cannot open it.
QCoro::Task<> openInBrowser(ProviderContainer &container, QUrl url);

} // namespace tidewell
