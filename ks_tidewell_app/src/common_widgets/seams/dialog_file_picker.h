#pragma once

#include "ks_tidewell_app/src/common_widgets/seams/file_picker.h"

namespace tidewell {

// The open-file dialog of QtQuick.Dialogs over the application window, with one name filter
// such as "firmware image (*.cua)".
class DialogFilePicker : public FilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pick(FileTypeGroup group) override;
};

} // namespace tidewell
