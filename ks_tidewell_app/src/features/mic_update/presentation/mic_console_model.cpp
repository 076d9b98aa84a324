/*
 * Shows the microphone's serial output in the console and sends typed commands to it. Incoming
 * chunks gather in pending_, capped at kMaxOutput. A single-shot timer moves them into the
 * ConsoleTextBuffer once per interval and emits the cut-and-append change for the text field.
 * Commands go out as Latin-1 followed by a carriage return, and close clears the shared console
 * flag.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_console_model.h"

#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/console_state.h"
#include "ks_tidewell_app/src/utils/loggers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/error_text.h"

namespace tidewell {

namespace {

bool isLatin1(const QString &text) {
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) {
            return false;
        }
    }
    return true;
}

} // namespace

MicConsoleModel::MicConsoleModel(QObject *parent) : ViewModel(parent) {
    batchTimer_.setSingleShot(true);
    batchTimer_.setInterval(kBatchInterval);
    connect(&batchTimer_, &QTimer::timeout, this, &MicConsoleModel::showPending);
}

void MicConsoleModel::watch(ProviderContainer &container) {
    // The connection is read once, when watching starts; streamSub_ holds the subscription to its
    // output stream.
    connection_ = container.read(micConnectionRepoProvider)->state();
    if (connection_) {
        streamSub_ = connection_->target->stream().listen([this](const QByteArray &chunk) { onChunk(chunk); });
    }
}

void MicConsoleModel::onChunk(const QByteArray &chunk) {
    // Latin-1 turns each byte into one character, so no byte is dropped or merged.
    pending_.append(QString::fromLatin1(chunk));
    if (pending_.size() > kMaxOutput) {
        pending_.remove(0, pending_.size() - kMaxOutput);
    }
    // Starting only when idle lets the first chunk of a batch set the deadline, and later chunks
    // join that batch.
    if (!batchTimer_.isActive()) {
        batchTimer_.start();
    }
}

void MicConsoleModel::showPending() {
    // aboutToAppend goes out before the buffer changes and appended goes out after it, with the
    // count to cut and the text to add.
    emit aboutToAppend();
    const ConsoleTextBuffer::Change change = text_.append(pending_);
    pending_.clear();
    emit appended(int(change.removedFromStart), change.appended);
    emit outputChanged();
}

bool MicConsoleModel::sendDbgCmd(const QString &text) {
    // Each character goes out as one byte: anything past Latin-1 would arrive as another byte,
    // even as a carriage return that splits the command.
    if (!isLatin1(text)) {
        presentationLogger().warning(QStringLiteral("MicConsoleWidget: command not sent: it holds characters the microphone cannot receive"));
        return false;
    }
    const std::shared_ptr<MicConnection> connection = container().read(micConnectionRepoProvider)->state();
    if (!connection) {
        // With no connection there is nothing to write to, and the command counts as handled.
        return true;
    }
    try {
        connection->target->port().write((text + u'\r').toLatin1());
    } catch (...) {
        presentationLogger().severe(QStringLiteral("MicConsoleModel: ") + ks::errorText(std::current_exception()));
        return false;
    }
    return true;
}

void MicConsoleModel::close() { container().read(consoleStateProvider)->setState(false); }

} // namespace tidewell
