#pragma once

#include <QString>
#include <QStringView>

namespace tidewell {

// The console's received text, bounded, and how the text field that shows it changes with each
// batch, so the field only cuts at its start and adds at its end instead of taking the whole
// text again. The field makes one line break of "\r\n", of a lone "\r" and of a lone "\n", so
// the changes are counted in the shown form, where every line break is one "\n".
class ConsoleTextBuffer {
public:
    struct Change {
        // Characters of the shown text to cut at its start.
        qsizetype removedFromStart = 0;
        // Shown text to add at its end.
        QString appended;

        bool operator==(const Change &) const = default;
    };

    explicit ConsoleTextBuffer(qsizetype maxChars) : maxChars_(maxChars) {}

    // Adds the received text and keeps only the last maxChars characters.
    Change append(QStringView received);
    // The last maxChars characters received, untouched.
    const QString &received() const { return received_; }

    // The shown form of a received text.
    static QString shown(QStringView received);

private:
    qsizetype maxChars_;
    QString received_;
};

} // namespace tidewell
