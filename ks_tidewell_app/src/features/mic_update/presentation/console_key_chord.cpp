/*
 * Parses the console chord text into modifier flags and one letter key, falling back to the
 * default chord with a warning when the text is no chord.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/console_key_chord.h"

#include "ks_tidewell_app/src/utils/app_settings.h"

#include <QMap>
#include <QStringList>

#include <optional>

namespace tidewell {

namespace {

const QMap<QString, Qt::KeyboardModifier> kModifierNames{
    {QStringLiteral("ctrl"), Qt::ControlModifier},
    {QStringLiteral("alt"), Qt::AltModifier},
    {QStringLiteral("shift"), Qt::ShiftModifier},
    {QStringLiteral("super"), Qt::MetaModifier},
};

std::optional<ConsoleKeyChord> parsed(const QString &text) {
    ConsoleKeyChord chord;
    std::optional<Qt::Key> letter;
    for (const QString &name : text.split(u'+')) {
        const QString lower = name.trimmed().toLower();
        // A modifier named twice, as in "ctrl+Ctrl+K", is rejected like any unknown name.
        if (kModifierNames.contains(lower) && !chord.modifiers.testFlag(kModifierNames.value(lower))) {
            chord.modifiers |= kModifierNames.value(lower);
        } else if (lower.size() == 1 && lower.at(0) >= u'a' && lower.at(0) <= u'z' && !letter) {
            // Qt's letter keys are consecutive: "k" gives Key_A + 10, which is Key_K. A second
            // letter is rejected.
            letter = static_cast<Qt::Key>(Qt::Key_A + (lower.at(0).unicode() - u'a'));
        } else {
            return std::nullopt;
        }
    }
    // A letter alone or modifiers alone are no chord; an empty text splits into one empty name and
    // already fails above.
    if (!letter || chord.modifiers == Qt::NoModifier) {
        return std::nullopt;
    }
    chord.letter = *letter;
    return chord;
}

} // namespace

ConsoleKeyChord ConsoleKeyChord::parse(const QString &text, ks::Logger &logger) {
    if (const std::optional<ConsoleKeyChord> chord = parsed(text)) {
        return *chord;
    }
    logger.warning(QStringLiteral("Console key chord \"") + text + QStringLiteral("\" is not a chord; using ") +
                   AppSettings::kDefaultConsoleKeyChord);
    return *parsed(AppSettings::kDefaultConsoleKeyChord);
}

} // namespace tidewell
