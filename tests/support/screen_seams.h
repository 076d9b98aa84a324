#pragma once

#include "ks_tidewell_app/src/common_widgets/seams/app_info_source.h"
#include "ks_tidewell_app/src/common_widgets/seams/file_picker.h"
#include "ks_tidewell_app/src/common_widgets/seams/url_launcher.h"

#include "ks_firmware_loader/src/async/completer.h"

#include <QList>
#include <QUrl>

#include <deque>
#include <memory>
#include <utility>
#include <vector>
#include <optional>

namespace testing_support {

// Answers each pick with the next queued file (none when the queue is empty) and records what
// was asked for.
class QueuedFilePicker : public tidewell::FilePicker {
public:
    QCoro::Task<std::optional<tidewell::PickedFile>> pick(tidewell::FileTypeGroup group) override {
        asked.push_back(std::move(group));
        std::optional<tidewell::PickedFile> answer;
        if (!answers.empty()) {
            answer = std::move(answers.front());
            answers.pop_front();
        }
        co_return answer;
    }

    std::deque<std::optional<tidewell::PickedFile>> answers;
    std::vector<tidewell::FileTypeGroup> asked;
};

// Records the addresses asked about and opened; can refuse them all.
class RecordingUrlLauncher : public tidewell::UrlLauncher {
public:
    bool canOpen(const QUrl &url) override {
        asked.append(url);
        return openable;
    }
    bool open(const QUrl &url) override {
        opened.append(url);
        return openable;
    }

    bool openable = true;
    QList<QUrl> asked;
    QList<QUrl> opened;
};

// Answers with a fixed name and version, with none, or never.
class FixedAppInfoSource : public tidewell::AppInfoSource {
public:
    enum class Answer { info, none, never };

    explicit FixedAppInfoSource(Answer answer, tidewell::AppInfo info = {}) : answer_(answer), info_(std::move(info)) {}

    QCoro::Task<std::optional<tidewell::AppInfo>> appInfo() override {
        ++asked;
        if (answer_ == Answer::never) {
            // Pending until answerLate(); a test ends the wait so no question outlives it.
            auto pending = std::make_shared<ks::Completer<std::optional<tidewell::AppInfo>>>();
            pendingAnswers_.push_back(pending);
            co_return co_await *pending;
        }
        co_return answer_ == Answer::info ? std::optional(info_) : std::nullopt;
    }

    // Answers every pending question, as a platform that replies at last.
    void answerLate(std::optional<tidewell::AppInfo> info) {
        for (const auto &pending : std::exchange(pendingAnswers_, {})) {
            pending->complete(info);
        }
    }

    int asked = 0;

private:
    Answer answer_;
    tidewell::AppInfo info_;
    std::vector<std::shared_ptr<ks::Completer<std::optional<tidewell::AppInfo>>>> pendingAnswers_;
};

} // namespace testing_support
