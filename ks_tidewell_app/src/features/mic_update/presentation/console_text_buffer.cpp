#include "ks_tidewell_app/src/features/mic_update/presentation/console_text_buffer.h"

#include <algorithm>

namespace tidewell {

namespace {

qsizetype shownLength(QStringView received) { return received.size() - received.count(u"\r\n"); }

} // namespace

QString ConsoleTextBuffer::shown(QStringView received) {
    QString text = received.toString();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

ConsoleTextBuffer::Change ConsoleTextBuffer::append(QStringView received) {
    const qsizetype shownBefore = shownLength(received_);
    received_.append(received);
    if (received_.size() > maxChars_) {
        received_.remove(0, received_.size() - maxChars_);
    }
    // What is left of the earlier text, and what is kept of the new one.
    const qsizetype addedKept = std::min(received.size(), received_.size());
    const QStringView earlier = QStringView(received_).first(received_.size() - addedKept);
    const QStringView added = QStringView(received_).last(addedKept);
    Change change;
    // The field's text ends with the shown form of what is left: a "\r\n" cut in two leaves its
    // break standing as the lone "\n"'s.
    change.removedFromStart = shownBefore - shownLength(earlier);
    change.appended = shown(added);
    // A "\r" already shown as a break, then its "\n": still one break.
    if (earlier.endsWith(u'\r') && added.startsWith(u'\n')) {
        change.appended.remove(0, 1);
    }
    return change;
}

} // namespace tidewell
