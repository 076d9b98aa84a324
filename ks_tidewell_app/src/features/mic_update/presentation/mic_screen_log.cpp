/*
 * Passes QML's messages to the presentation logger at config level.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_screen_log.h"

#include "ks_tidewell_app/src/utils/loggers.h"

namespace tidewell {

void MicScreenLog::config(const QString &message) const { presentationLogger().config(message); }

} // namespace tidewell
