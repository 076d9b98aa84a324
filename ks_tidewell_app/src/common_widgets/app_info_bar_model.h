#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"
#include "ks_tidewell_app/src/common_widgets/seams/app_info_source.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tidewell {

// The about text of the bottom bar: the application's name and version, asked once each time
// the bar is built. Pending until the answer comes; "Unknown error" when there is none.
class AppInfoBarModel : public ViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool pending READ pending NOTIFY aboutTextChanged)
    Q_PROPERTY(QString aboutText READ aboutText NOTIFY aboutTextChanged)

public:
    static inline const QString kRightsNotice = QStringLiteral("\u00A9 Kestrin. All rights reserved.");
    static inline const QString kNoAnswer = QStringLiteral("Unknown error");

    using ViewModel::ViewModel;

    bool pending() const { return pending_; }
    QString aboutText() const { return aboutText_; }

signals:
    void aboutTextChanged();

protected:
    void watch(ProviderContainer &container) override;

private:
    QCoro::Task<> ask(std::shared_ptr<AppInfoSource> source);
    void answer(const QString &text);

    bool pending_ = true;
    QString aboutText_;
};

} // namespace tidewell
