#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"

#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The connected microphone's product picture, looked up in the product map anew for each
// connection record: empty until the look-up ends, and when the map has no display name for
// the model.
class MicPictureModel : public ViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)

public:
    static inline const QString kImageFolder = QStringLiteral("assets/images/");
    static inline const QString kImageSuffix = QStringLiteral("_resized.png");

    explicit MicPictureModel(QObject *parent = nullptr) : ViewModel(parent) {}

    QUrl source() const { return source_; }

signals:
    void sourceChanged();

protected:
    void watch(ProviderContainer &container) override;

private:
    void lookUp();
    void show(QUrl source);

    QUrl source_;
    int lookUps_ = 0;
};

} // namespace tidewell
