#pragma once

#include "ks_tidewell_app/src/common_widgets/seams/file_picker.h"

#include <QUrl>

namespace tidewell {

// The open-file dialog of QtQuick.Dialogs over the application window, with one name filter
// such as "firmware image (*.cua)". A dialog that cannot be made fails the pick with
// "The file dialog could not be opened: <Qt's error>" instead of reaching Qt's own crash.
class DialogFilePicker : public FilePicker {
public:
    static const QUrl kDialogUrl;

    explicit DialogFilePicker(QUrl dialogUrl = kDialogUrl);

    QCoro::Task<std::optional<PickedFile>> pick(FileTypeGroup group) override;

private:
    QUrl dialogUrl_;
};

} // namespace tidewell
