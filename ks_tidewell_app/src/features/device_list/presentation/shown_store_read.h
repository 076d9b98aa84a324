#pragma once

#include "ks_firmware_loader/src/logging/logger.h"

#include <QSet>
#include <QString>

#include <functional>

namespace tidewell {

// A text that a Qt callback (a model's data(), a property getter) shows and that may read the
// store on the spot, through a relation loaded on first use. Qt's code cannot pass an exception
// on, so a read that fails shows as empty text and the program goes on. The failure is logged at
// SEVERE once per key, so the view asking again at every redraw adds nothing to the log.
class ShownStoreRead {
public:
    explicit ShownStoreRead(ks::Logger &logger) : logger_(logger) {}

    // read()'s text, or "" when it fails. Only then is describe() called: it names the value in
    // the log line and is the key.
    QString text(const std::function<QString()> &read, const std::function<QString()> &describe);

private:
    ks::Logger &logger_;
    QSet<QString> logged_;
};

} // namespace tidewell
