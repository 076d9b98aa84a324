/*
 * Answers at once from QCoreApplication. An empty version gives no answer, whatever the name, so
 * name and version come back only together.
 */
#include "ks_tidewell_app/src/common_widgets/seams/application_app_info_source.h"

#include <QCoreApplication>

namespace tidewell {

QCoro::Task<std::optional<AppInfo>> ApplicationAppInfoSource::appInfo() {
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) {
        co_return std::nullopt;
    }
    co_return AppInfo{QCoreApplication::applicationName(), version};
}

} // namespace tidewell
