#pragma once

#include "tools/mic_sim/src/sim_link.h"

#include <QSocketNotifier>

#include <memory>

namespace micsim {

// A Unix stream socket that takes one connection at a time. The client it keeps gets the link's
// accept byte first; a second client while one is connected is taken and dropped at once, as a
// busy port refuses a second open.
class SocketSimLink : public SimLink {
public:
    // Throws std::runtime_error when the path cannot be bound.
    explicit SocketSimLink(const QString &socketPath);
    ~SocketSimLink() override;

    QString path() const override { return path_; }
    bool isConnected() const override { return clientFd_ >= 0; }
    void write(const QByteArray &bytes) override;
    void unplug() override;
    int duplicateWriteEnd() const override;

private:
    void acceptClient();
    void readClient();
    void dropClient();

    QString path_;
    int listenFd_ = -1;
    int clientFd_ = -1;
    std::unique_ptr<QSocketNotifier> listenNotifier_;
    std::unique_ptr<QSocketNotifier> clientNotifier_;
};

} // namespace micsim
