#include "ks_tidewell_app/src/features/device_list/presentation/config_version_text.h"

#include <QRegularExpression>

namespace tidewell {

namespace {

constexpr unsigned kDevelopmentFlag = 0x8000;
constexpr unsigned kNumberMask = 0x7FFF;

} // namespace

ConfigVersionText ConfigVersionText::of(const std::optional<QString> &cfgVer) {
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]+$"));
    const QString text = cfgVer.value_or(QString());
    bool parsed = false;
    // Only digits: toULongLong alone would take a sign, spaces or a "0x" prefix.
    const qulonglong value = hexDigits.match(text).hasMatch() ? text.toULongLong(&parsed, 16) : 0;
    if (!parsed) {
        return {QStringLiteral("--"), false};
    }
    return {QString::number(value & kNumberMask), (value & kDevelopmentFlag) != 0};
}

} // namespace tidewell
