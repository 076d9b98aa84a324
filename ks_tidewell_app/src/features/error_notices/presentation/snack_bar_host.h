#pragma once

#include "ks_tidewell_app/src/features/error_notices/domain/snack_bar.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <optional>

namespace tidewell {

// The window's message area. Snack bars queue: each is shown for its display time, and the next
// one only after it has gone. The window draws whatever `shown` holds.
class SnackBarHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showing READ showing NOTIFY shownChanged)
    Q_PROPERTY(QString message READ message NOTIFY shownChanged)
    Q_PROPERTY(QString background READ background NOTIFY shownChanged)
    Q_PROPERTY(QString textColor READ textColor NOTIFY shownChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY shownChanged)

public:
    explicit SnackBarHost(QObject *parent = nullptr);

    void show(SnackBar snackBar);

    bool showing() const { return shown_.has_value(); }
    QString message() const { return shown_ ? shown_->message : QString(); }
    QString background() const { return shown_ ? shown_->background : QString(); }
    QString textColor() const { return shown_ ? shown_->textColor : QString(); }
    // Empty when the shown snack bar has no action.
    QString actionLabel() const { return shown_ && shown_->action ? shown_->action->label : QString(); }
    // Snack bars waiting behind the one shown.
    std::size_t waitingCount() const { return waiting_.size(); }

    // Runs the shown snack bar's action and lets the next one come.
    Q_INVOKABLE void pressAction();

signals:
    void shownChanged();

private:
    void showNext();

    std::deque<SnackBar> waiting_;
    std::optional<SnackBar> shown_;
    QTimer displayTimer_;
};

} // namespace tidewell
