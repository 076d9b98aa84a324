#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tidewell {

// One named file type of one extension, such as {"firmware image", "cua"}.
struct FileTypeGroup {
    QString label;
    // Without the dot.
    QString extension;
};

// The chosen file.
struct PickedFile {
    QString name;
    QString path;
};

// Asks the user for one file of one type.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    // None when the user cancelled.
    virtual QCoro::Task<std::optional<PickedFile>> pick(FileTypeGroup group) = 0;
};

// The picker the screens use: the platform's open-file dialog unless set (tests queue answers).
using FilePickerHolder = StateNotifier<std::shared_ptr<FilePicker>>;

// Kept for the whole run.
extern const Provider<FilePickerHolder> filePickerProvider;

} // namespace tidewell
