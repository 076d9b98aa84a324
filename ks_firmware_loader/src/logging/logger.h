#pragma once

#include "ks_firmware_loader/src/async/broadcast_stream.h"
#include "ks_firmware_loader/src/logging/log_record.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace ks {

// A named logger in a tree under one root. Records below the logger's level are dropped where
// they are logged; the others go to the listeners of the logger and of each ancestor.
class Logger {
public:
    // The same object for the same name; "a.b" is a child of "a". "" is the root.
    static Logger &get(const QString &name);
    static Logger &root();
    // Outside the tree; drops every record. The logger of whoever was given none.
    static Logger &silent();

    // Off (the default): only the root has a level and only the root publishes.
    static void setHierarchicalLoggingEnabled(bool enabled);
    static bool hierarchicalLoggingEnabled();

    const QString &name() const { return name_; }
    QString fullName() const;
    Logger *parent() const { return parent_; }

    // The level in effect: the logger's own, else its nearest ancestor's.
    LogLevel level() const;
    std::optional<LogLevel> ownLevel() const { return ownLevel_; }
    // Setting a level below the root needs hierarchical logging (StateError otherwise).
    void setLevel(std::optional<LogLevel> level);
    bool isLoggable(LogLevel level) const;

    void log(LogLevel level, const QString &message);
    void finest(const QString &message) { log(LogLevel::finest, message); }
    void finer(const QString &message) { log(LogLevel::finer, message); }
    void fine(const QString &message) { log(LogLevel::fine, message); }
    void config(const QString &message) { log(LogLevel::config, message); }
    void info(const QString &message) { log(LogLevel::info, message); }
    void warning(const QString &message) { log(LogLevel::warning, message); }
    void severe(const QString &message) { log(LogLevel::severe, message); }
    void shout(const QString &message) { log(LogLevel::shout, message); }

    BroadcastStream<LogRecord> &onRecord() { return records_; }

    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &) = delete;

private:
    Logger(QString name, Logger *parent, bool silent = false);

    void publish(const LogRecord &record);

    QString name_;
    Logger *parent_;
    std::optional<LogLevel> ownLevel_;
    bool silent_;
    std::map<QString, std::unique_ptr<Logger>> children_;
    BroadcastStream<LogRecord> records_;
};

} // namespace ks
