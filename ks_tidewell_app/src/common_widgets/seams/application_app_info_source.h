#pragma once

#include "ks_tidewell_app/src/common_widgets/seams/app_info_source.h"

namespace tidewell {

// The name and version set on the application object at start-up; none without a version.
class ApplicationAppInfoSource : public AppInfoSource {
public:
    QCoro::Task<std::optional<AppInfo>> appInfo() override;
};

} // namespace tidewell
