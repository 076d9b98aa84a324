/*
 * Fills the about bar's text from the platform's app information. watch reads the source and
 * launches ask, which awaits the information and hands a name-and-version line, or a fallback, to
 * answer; answer clears pending and signals the change.
 */
#include "ks_tidewell_app/src/common_widgets/app_info_bar_model.h"

#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include <QPointer>

namespace tidewell {

void AppInfoBarModel::watch(ProviderContainer &container) {
    // The coroutine holds the shared source, so the source stays alive while it is awaited.
    const std::shared_ptr<AppInfoSource> source = container.read(appInfoSourceProvider)->state();
    launch([this, source] { return ask(source); });
}

QCoro::Task<> AppInfoBarModel::ask(std::shared_ptr<AppInfoSource> source) {
    const QPointer<AppInfoBarModel> self(this);
    std::optional<AppInfo> info;
    try {
        info = co_await source->appInfo();
    } catch (...) {
        info.reset();
    }
    // The bar may have gone while the platform thought.
    if (self.isNull()) {
        co_return;
    }
    self->answer(info ? info->name + QStringLiteral(" v") + info->version + QStringLiteral(", ") + kRightsNotice
                      : kNoAnswer);
}

void AppInfoBarModel::answer(const QString &text) {
    // The text is set whether or not the platform answered, so pending always ends.
    pending_ = false;
    aboutText_ = text;
    emit aboutTextChanged();
}

} // namespace tidewell
