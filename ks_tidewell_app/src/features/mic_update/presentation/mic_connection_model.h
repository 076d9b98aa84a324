#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"
#include "ks_tidewell_app/src/features/mic_update/domain/mic_info.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tidewell {

// The connected microphone as the panel and its dialogs show it: every missing value reads
// "n/a". Follows each new connection record; reread() shows a change made in place (a rename).
class MicConnectionModel : public ViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(QString shownName READ shownName NOTIFY changed)
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(QString productName READ productName NOTIFY changed)
    Q_PROPERTY(QString model READ model NOTIFY changed)
    Q_PROPERTY(QString pid READ pid NOTIFY changed)
    Q_PROPERTY(QString ipei READ ipei NOTIFY changed)
    Q_PROPERTY(QString rfpi READ rfpi NOTIFY changed)
    Q_PROPERTY(QString dectRegion READ dectRegion NOTIFY changed)
    Q_PROPERTY(QString shadeonMode READ shadeonMode NOTIFY changed)

public:
    static inline const QString kMissing = QStringLiteral("n/a");

    explicit MicConnectionModel(QObject *parent = nullptr) : ViewModel(parent) {}

    bool connected() const;
    // The name; one blank (a cleared name) reads empty.
    QString shownName() const;
    QString version() const;
    QString productName() const;
    QString model() const;
    QString pid() const;
    QString ipei() const;
    QString rfpi() const;
    QString dectRegion() const;
    // The privacy letter and its meaning: "B (Enabled)", "n/a (Unknown)".
    QString shadeonMode() const;

    Q_INVOKABLE void reread() { emit changed(); }

signals:
    void changed();

protected:
    void watch(ProviderContainer &container) override;

private:
    std::optional<MicInfo> info() const;
    QString shown(std::optional<QString> MicInfo::*field) const;
};

} // namespace tidewell
