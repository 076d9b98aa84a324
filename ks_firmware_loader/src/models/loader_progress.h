#pragma once

#include <QString>

#include <memory>

namespace ks {

// One event of an update stream, naming its target: a dotted IPv4 address for a network
// device, a serial port name (or "UNKNOWN") for a microphone.
class LoaderProgress {
public:
    explicit LoaderProgress(QString target) : target_(std::move(target)) {}
    virtual ~LoaderProgress() = default;

    const QString &target() const { return target_; }
    virtual QString toString() const = 0;

private:
    QString target_;
};

using LoaderProgressPtr = std::shared_ptr<const LoaderProgress>;

} // namespace ks
