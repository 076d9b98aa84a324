#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tidewell {

struct AppInfo {
    QString name;
    QString version;
};

// The application's own name and version, as the platform reports them.
class AppInfoSource {
public:
    virtual ~AppInfoSource() = default;
    // None when the platform has no answer; it may also never answer.
    virtual QCoro::Task<std::optional<AppInfo>> appInfo() = 0;
};

// The source the about bar asks: the application object unless set (tests answer for it).
using AppInfoSourceHolder = StateNotifier<std::shared_ptr<AppInfoSource>>;

// Kept for the whole run.
extern const Provider<AppInfoSourceHolder> appInfoSourceProvider;

} // namespace tidewell
