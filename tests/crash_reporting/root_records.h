#pragma once

#include "ks_firmware_loader/src/logging/logger.h"

#include <QStringList>

namespace testing_support {

// Every record that reaches the root logger while it lives, without touching any level.
class RootRecords {
public:
    RootRecords()
        : subscription_(ks::Logger::root().onRecord().listen([this](const ks::LogRecord &record) {
              records.push_back(record);
          })) {}

    // "LEVEL message" of the records at that level.
    QStringList at(ks::LogLevel level) const {
        QStringList lines;
        for (const ks::LogRecord &record : records) {
            if (record.level == level) {
                lines.append(ks::logLevelName(level) + u' ' + record.message);
            }
        }
        return lines;
    }

    bool anyContains(const QString &text) const {
        for (const ks::LogRecord &record : records) {
            if (record.message.contains(text, Qt::CaseInsensitive)) {
                return true;
            }
        }
        return false;
    }

    std::vector<ks::LogRecord> records;

private:
    ks::Subscription subscription_;
};

} // namespace testing_support
