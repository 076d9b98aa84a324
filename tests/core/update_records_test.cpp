/*
 * Tests the text forms and types of update records used as loader progress events. UpdateStatus
 * prints the target, the step's name and, when given, the attempt count in parentheses.
 * UpdateProgress prints the percentage with two decimals, and MicrochipUpdateProgress adds the
 * file number and file count. Step names print as the enum's name, a dot and the value's name.
 */
#include "ks_firmware_loader/src/models/microchip_update_progress.h"
#include "ks_firmware_loader/src/models/update_status.h"

#include <gtest/gtest.h>

namespace {

const QString device = QStringLiteral("10.0.0.7");

TEST(UpdateRecords, TextForms) {
    // With nullopt the Attempts part is left out, and 33.3333 prints rounded to 33.33.
    const std::pair<ks::LoaderProgressPtr, QString> cases[] = {
        {std::make_shared<ks::UpdateStatus>(device, 3, ks::MicrochipUpdateStep::waiting),
         QStringLiteral("Target: 10.0.0.7, State: MicrochipUpdateStep.waiting, Attempts: (3)")},
        {std::make_shared<ks::UpdateStatus>(device, std::nullopt, ks::MicrochipUpdateStep::connectionTimeout),
         QStringLiteral("Target: 10.0.0.7, State: MicrochipUpdateStep.connectionTimeout")},
        {std::make_shared<ks::UpdateStatus>(QStringLiteral("/dev/ttyUSB0"), std::nullopt,
                                            ks::MicrophoneUpdateStep::updateMode),
         QStringLiteral("Target: /dev/ttyUSB0, State: MicrophoneUpdateStep.updateMode")},
        {std::make_shared<ks::UpdateProgress>(device, 33.3333), QStringLiteral("Target 10.0.0.7, progress: 33.33%")},
        {std::make_shared<ks::UpdateProgress>(device, 100), QStringLiteral("Target 10.0.0.7, progress: 100.00%")},
        {std::make_shared<ks::UpdateProgress>(device, 0), QStringLiteral("Target 10.0.0.7, progress: 0.00%")},
        {std::make_shared<ks::MicrochipUpdateProgress>(device, 50, 1, 2),
         QStringLiteral("Target 10.0.0.7, File 1 of 2: 50.00%")},
    };
    for (const auto &[event, expected] : cases) {
        EXPECT_EQ(event->toString(), expected);
    }
}

TEST(UpdateRecords, EveryStepHasItsName) {
    using Step = ks::MicrochipUpdateStep;
    // Pairs the microchip steps with the names their text form must carry after the prefix.
    const std::pair<Step, const char *> steps[] = {
        {Step::running, "running"},       {Step::resetRun, "resetRun"},
        {Step::bootloader, "bootloader"}, {Step::uploading, "uploading"},
        {Step::waiting, "waiting"},       {Step::configuration, "configuration"},
        {Step::failure, "failure"},       {Step::connectionTimeout, "connectionTimeout"},
    };
    for (const auto &[step, name] : steps) {
        EXPECT_EQ(ks::toString(step), QStringLiteral("MicrochipUpdateStep.") + QLatin1String(name));
    }
    EXPECT_EQ(ks::toString(ks::MicrophoneUpdateStep::downloading), QStringLiteral("MicrophoneUpdateStep.downloading"));
    EXPECT_EQ(ks::toString(ks::MicrophoneUpdateStep::failure), QStringLiteral("MicrophoneUpdateStep.failure"));
}

TEST(UpdateRecords, ConsumersTellKindsApartByType) {
    const ks::LoaderProgressPtr event = std::make_shared<ks::MicrochipUpdateProgress>(device, 10, 1, 1);
    // A MicrochipUpdateProgress is also an UpdateProgress, so a consumer can read percent without
    // knowing the subtype.
    const auto *progress = dynamic_cast<const ks::UpdateProgress *>(event.get());
    ASSERT_NE(progress, nullptr);
    EXPECT_DOUBLE_EQ(progress->percent(), 10);
    // It is not an UpdateStatus, so a type check tells status records from progress records.
    EXPECT_EQ(dynamic_cast<const ks::UpdateStatus *>(event.get()), nullptr);
}

} // namespace
