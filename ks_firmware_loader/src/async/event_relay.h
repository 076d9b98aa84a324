#pragma once

#include "ks_firmware_loader/src/async/broadcast_stream.h"
#include "ks_firmware_loader/src/async/error_text.h"

#include <QObject>
#include <QVariant>

namespace ks {

// Re-emits the events of a stream, or of a job's events(), as Qt signals on the event loop, for
// view models and QML. Destroying the relay stops listening.
class EventRelay : public QObject {
    Q_OBJECT

public:
    // toVariant turns one event into what the signal carries.
    template <typename T, typename ToVariant>
    EventRelay(BroadcastStream<T> &stream, ToVariant toVariant, QObject *parent = nullptr) : QObject(parent) {
        subscription_ = stream.listen([this, toVariant](const T &value) { emit event(toVariant(value)); },
                                      [this](const std::exception_ptr &error) { emit failed(errorText(error)); },
                                      [this] { emit ended(); });
    }

signals:
    void event(const QVariant &value);
    // The failure's text form, as the screens show it.
    void failed(const QString &errorText);
    void ended();

private:
    Subscription subscription_;
};

} // namespace ks
