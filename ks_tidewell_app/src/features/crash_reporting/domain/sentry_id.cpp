/*
 * Makes event ids as the 32 hex digits of a random UUID, and span ids as the first 16 digits of
 * such an id.
 */
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_id.h"

#include <QUuid>

namespace tidewell {

namespace {
constexpr int kIdDigits = 32;
constexpr int kSpanIdDigits = 16;
} // namespace

SentryId SentryId::newId() {
    return SentryId(QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128)));
}

SentryId SentryId::empty() { return SentryId(QString(kIdDigits, u'0')); }

// True only for the all-zero id.
bool SentryId::isEmpty() const { return *this == empty(); }

QString newSpanId() { return SentryId::newId().toString().left(kSpanIdDigits); }

} // namespace tidewell
