#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>

namespace tidewell {

class ProviderContainer;

// Puts an error text on the window as a red snack bar.
class ShowErrorService {
public:
    static constexpr std::chrono::milliseconds kDisplayTime{5000};
    // The toolkit's red.
    static inline const QString kBackground = QStringLiteral("#F44336");

    explicit ShowErrorService(ProviderContainer &container) : container_(container) {}

    // Completes as soon as the snack bar is handed to the window; fails with StateError while no
    // window is open.
    QCoro::Task<> show(QString message);

private:
    ProviderContainer &container_;
};

// Released when nothing holds it.
extern const Provider<ShowErrorService> showErrorServiceProvider;

} // namespace tidewell
