#pragma once

#include <QJsonObject>
#include <QString>

namespace tidewell {

// How this client names itself to the service.
QString sentryClientName();
QJsonObject sentrySdkJson();

} // namespace tidewell
