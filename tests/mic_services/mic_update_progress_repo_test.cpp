/*
 * Checks how the progress holder turns loader events into one displayed state. Before any event it
 * shows loading, and after that it shows the latest event or error. That value is kept after the
 * stream closes, and only the most recently added stream feeds it.
 */
#include "ks_tidewell_app/src/features/mic_update/data/mic_update_progress_repo.h"

#include <gtest/gtest.h>

namespace {

using ks::MicLoaderEvent;
using ks::MicrophoneUpdateStep;

// Builds a step event for port ttyA, with the middle argument left empty.
MicLoaderEvent step(MicrophoneUpdateStep state) {
    return ks::UpdateStatus(QStringLiteral("ttyA"), std::nullopt, state);
}

// Renders the holder's state as one comparable string: "loading", "error: " followed by the error
// text, or the event's own toString.
QString shown(const tidewell::MicUpdateProgressRepo &repo) {
    const auto &value = repo.state();
    if (value.isLoading()) {
        return QStringLiteral("loading");
    }
    return value.hasError() ? QStringLiteral("error: ") + value.errorText() : ks::toString(*value.value());
}

TEST(MicUpdateProgressRepoTest, LoadingUntilTheFirstEventThenTheLastEventEvenAfterTheStreamEnds) {
    tidewell::MicUpdateProgressRepo repo;
    EXPECT_EQ(shown(repo), QStringLiteral("loading"));
    ks::BroadcastStream<MicLoaderEvent> stream;
    repo.addUpdateStream(stream);
    stream.add(step(MicrophoneUpdateStep::updateMode));
    stream.add(ks::UpdateProgress(QStringLiteral("ttyA"), 50.0));
    EXPECT_EQ(shown(repo), QStringLiteral("Target ttyA, progress: 50.00%"));
    stream.close();
    // Closing the stream leaves the last event in place instead of going back to loading or
    // turning into an error.
    EXPECT_EQ(shown(repo), QStringLiteral("Target ttyA, progress: 50.00%"));
}

TEST(MicUpdateProgressRepoTest, AnErrorIsTheValueUntilTheNextEvent) {
    tidewell::MicUpdateProgressRepo repo;
    ks::BroadcastStream<MicLoaderEvent> stream;
    repo.addUpdateStream(stream);
    stream.addError(std::make_exception_ptr(ks::Exception(QStringLiteral("lost"))));
    EXPECT_EQ(shown(repo), QStringLiteral("error: Exception: lost"));
    stream.add(step(MicrophoneUpdateStep::failure));
    // A later event replaces the error, so an error does not stick.
    EXPECT_EQ(shown(repo), QStringLiteral("Target: ttyA, State: MicrophoneUpdateStep.failure"));
}

TEST(MicUpdateProgressRepoTest, ANewStreamTakesThePlaceOfTheOneBefore) {
    tidewell::MicUpdateProgressRepo repo;
    ks::BroadcastStream<MicLoaderEvent> first;
    ks::BroadcastStream<MicLoaderEvent> second;
    repo.addUpdateStream(first);
    repo.addUpdateStream(second);
    second.add(step(MicrophoneUpdateStep::downloading));
    // An event on the replaced stream is ignored, and the holder has stopped listening to that
    // stream.
    first.add(step(MicrophoneUpdateStep::running));
    EXPECT_EQ(shown(repo), QStringLiteral("Target: ttyA, State: MicrophoneUpdateStep.downloading"));
    EXPECT_FALSE(first.hasListener());
}

} // namespace
