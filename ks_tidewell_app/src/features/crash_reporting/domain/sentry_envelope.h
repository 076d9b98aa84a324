#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_event.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_id.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_timestamp.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_user_feedback.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace tidewell {

// One envelope of the service's protocol: a header line, then per item a header line that
// gives the payload's type and length, the payload and a line break.
class SentryEnvelope {
public:
    static SentryEnvelope forEvent(const SentryEvent &event);
    static SentryEnvelope forUserFeedback(const SentryUserFeedback &feedback);

    const SentryId &eventId() const { return eventId_; }
    // The DSN is left out of the header on purpose: its key goes only into the auth header.
    QByteArray serialize(SentryTime sentAt) const;

private:
    struct Item {
        QString type;
        QByteArray payload;
    };

    SentryEnvelope(SentryId eventId, Item item);

    SentryId eventId_;
    std::vector<Item> items_;
};

} // namespace tidewell
