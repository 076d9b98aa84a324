#pragma once

#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>

namespace tidewell {

// A timed piece of work inside a transaction (the transaction itself included).
class ISentrySpan {
public:
    virtual ~ISentrySpan() = default;

    // A child that does nothing when this span cannot have one (finished, or its transaction full).
    virtual std::shared_ptr<ISentrySpan> startChild(const QString &operation,
                                                    const std::optional<QString> &description) = 0;
    // Ignored once the span has finished.
    virtual void setData(const QString &key, const QJsonValue &value) = 0;
    // The first call counts; later ones are ignored.
    virtual void finish() = 0;
    virtual bool isFinished() const = 0;
};

} // namespace tidewell
