#pragma once

#include <QString>

namespace tidewell {

// The id of a captured event: 32 lower-case hexadecimal digits. The empty id is 32 zeros and
// stands for "nothing was captured".
class SentryId {
public:
    static SentryId newId();
    static SentryId empty();

    const QString &toString() const { return hex_; }
    bool isEmpty() const;

    bool operator==(const SentryId &) const = default;

private:
    explicit SentryId(QString hex) : hex_(std::move(hex)) {}

    QString hex_;
};

// A new span id: 16 lower-case hexadecimal digits.
QString newSpanId();

} // namespace tidewell
