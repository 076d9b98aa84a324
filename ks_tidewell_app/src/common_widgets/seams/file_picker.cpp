/*
 * Defines the file picker provider, whose holder starts with the dialog picker and keeps it for
 * the run unless another picker is set.
 */
#include "ks_tidewell_app/src/common_widgets/seams/file_picker.h"

#include "ks_tidewell_app/src/common_widgets/seams/dialog_file_picker.h"

namespace tidewell {

const Provider<FilePickerHolder> filePickerProvider{
    QStringLiteral("filePickerProvider"), ProviderLifetime::keptForRun, [](ProviderRef &) {
        return std::make_shared<FilePickerHolder>(std::make_shared<DialogFilePicker>());
    }};

} // namespace tidewell
