#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tidewell {

// One licence of a component the application ships, its text with the line breaks kept.
struct LicenseEntry {
    QStringList packages;
    QString text;
};

using LicenseCollector = std::function<std::vector<LicenseEntry>()>;

// The application's licence registry: collectors are registered at start and run only when the
// licence list is asked for, so a missing licence file never hinders start-up.
class LicenseRegistry {
public:
    static LicenseRegistry &instance();

    void addLicense(LicenseCollector collector);
    // Runs every collector, in the order they were added; fails with what a collector throws.
    std::vector<LicenseEntry> licenses() const;

private:
    std::vector<LicenseCollector> collectors_;
};

} // namespace tidewell
