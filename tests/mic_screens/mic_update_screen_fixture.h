#pragma once

#include "mic_screen_fixture.h"

#include "ks_tidewell_app/src/features/mic_update/application/mic_update_timings_provider.h"

#include "tools/device_sim/src/cua_builder.h"

namespace mic_screens_test {

// The window with a connected microphone and shrunk update timings, and the update dialog driven
// up to the transfer's warning.
class MicUpdateScreenTest : public MicScreenTest {
protected:
    static constexpr int kPelarineType = 0x00ab;

    void connectWith(const tidewell::MicUpdateTimings &timings) {
        container_.read(tidewell::micUpdateTimingsProvider)->setState(timings);
        microphone.console().wholeReplyChunks = true;
        showMicrophonesTab();
        connectByService();
    }

    QString step() const {
        const QObject *dialog = window_->findChild<QObject *>(QStringLiteral("micUpdateDialog"));
        return dialog == nullptr ? QStringLiteral("<closed>") : dialog->property("step").toString();
    }
    bool reaches(const QString &wanted, std::chrono::milliseconds timeout = 10s) const {
        return waitFor([&] { return step() == wanted; }, timeout);
    }

    // An archive that fits the simulated microphone, with a firmware file of that many bytes.
    QString fittingArchive(qsizetype firmwareBytes) {
        return sim::CuaBuilder()
            .info(kPelarineType)
            .entry(QStringLiteral("mic.cyacd"), QByteArray(firmwareBytes, '\x5a'))
            .writeTo(socketDir.filePath(QStringLiteral("pelarine.cua")));
    }

    // Opens the dialog, chooses the archive and goes on to the transfer's warning.
    void chooseInDialog(const QString &archive) {
        click(findVisible(QStringLiteral("firmwareUpdateButton")));
        ASSERT_TRUE(reaches(QStringLiteral("selectFile")));
        filePicker_->answers.push_back(tidewell::PickedFile{QStringLiteral("pelarine.cua"), archive});
        click(findVisible(QStringLiteral("openFileButton")));
        ASSERT_TRUE(waitFor([&] { return textOf(QStringLiteral("chosenPathText")) == archive; }));
        click(findVisible(QStringLiteral("nextButton")));
        ASSERT_TRUE(reaches(QStringLiteral("fileSelected")));
    }
};

} // namespace mic_screens_test
