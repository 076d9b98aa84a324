#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"
#include "ks_tidewell_app/src/features/mic_update/domain/mic_connection.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/console_text_buffer.h"

#include "ks_firmware_loader/src/async/subscription.h"

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

namespace tidewell {

// The service console's state while it is shown: the connection read once when it is made,
// whose byte stream it shows (the last kMaxOutput characters, as Latin-1, untouched) and to
// which it sends the technician's commands. Everything ends with it, so a console shown again
// starts empty. Chunks are gathered and handed on as one change to the shown text every
// kBatchInterval at most: a transfer's thousands of chunks would otherwise have the field lay out
// and draw its text anew for each, and even once a frame that slows a transfer by several percent.
class MicConsoleModel : public ViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString output READ output NOTIFY outputChanged)

public:
    static constexpr qsizetype kMaxOutput = 10'000;
    static constexpr std::chrono::milliseconds kBatchInterval{100};

    explicit MicConsoleModel(QObject *parent = nullptr);

    const QString &output() const { return text_.received(); }

    // Writes text + "\r" to the current connection's microphone, blanks kept. True when the input may be cleared:
    // also without a connection. A text outside Latin-1, which the serial line cannot carry as
    // typed, or a refused write keeps the input and is logged.
    Q_INVOKABLE bool sendDbgCmd(const QString &text);
    // Hides the console.
    Q_INVOKABLE void close();

signals:
    // Before a batch changes the output, so the view can note where it stands.
    void aboutToAppend();
    // The shown text's change: cut that many characters at its start, then add text at its end.
    void appended(int removedFromStart, const QString &text);
    void outputChanged();

protected:
    void watch(ProviderContainer &container) override;

private:
    void onChunk(const QByteArray &chunk);
    void showPending();

    std::shared_ptr<MicConnection> connection_;
    ks::Subscription streamSub_;
    ConsoleTextBuffer text_{kMaxOutput};
    // Received since the last batch, at most kMaxOutput characters.
    QString pending_;
    QTimer batchTimer_;
};

} // namespace tidewell
