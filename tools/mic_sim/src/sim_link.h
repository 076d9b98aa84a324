#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace micsim {

// The far end of a microphone's service cable: what the stand-in serial library opens.
class SimLink {
public:
    virtual ~SimLink() = default;

    // The path to put in KS_SERIAL_PORTS.
    virtual QString path() const = 0;
    virtual bool isConnected() const = 0;
    // Writes at once; dropped while nobody is connected.
    virtual void write(const QByteArray &bytes) = 0;
    // Pulls the cable: the connected end sees the far end gone.
    virtual void unplug() = 0;
    // A descriptor of its own for writing to the connected end from another thread, which the
    // caller closes; -1 while nobody is connected. Close it before unplugging.
    virtual int duplicateWriteEnd() const = 0;

    std::function<void(const QByteArray &)> onReceived;
    std::function<void()> onConnected;
    std::function<void()> onDisconnected;
};

} // namespace micsim
