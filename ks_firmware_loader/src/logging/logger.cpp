/*
 * Implements the logger tree. get creates missing loggers below the root, each parent owns its
 * children, and one process-wide flag sets how levels and records flow. With the flag off, every
 * logger uses the root's level and only the root publishes. With it on, each logger takes the
 * nearest level up its chain, and a record reaches the logger and every ancestor.
 */
#include "ks_firmware_loader/src/logging/logger.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace ks {

namespace {

bool hierarchical = false;
constexpr LogLevel defaultRootLevel = LogLevel::info;

} // namespace

Logger::Logger(QString name, Logger *parent, bool silent)
    : name_(std::move(name)), parent_(parent), silent_(silent) {
    if (!parent_) {
        ownLevel_ = defaultRootLevel;
    }
}

Logger &Logger::root() {
    static Logger rootLogger(QString(), nullptr);
    return rootLogger;
}

Logger &Logger::silent() {
    static Logger silentLogger(QStringLiteral("silent"), nullptr, true);
    return silentLogger;
}

Logger &Logger::get(const QString &name) {
    if (name.isEmpty()) {
        return root();
    }
    const qsizetype dot = name.lastIndexOf(u'.');
    // Recurses on the prefix before the last dot, so "a.b.c" first makes sure that "a" and "a.b"
    // exist; children are never removed, which keeps returned references valid.
    Logger &parent = dot < 0 ? root() : get(name.left(dot));
    const QString shortName = dot < 0 ? name : name.mid(dot + 1);
    auto &child = parent.children_[shortName];
    if (!child) {
        child.reset(new Logger(shortName, &parent));
    }
    return *child;
}

void Logger::setHierarchicalLoggingEnabled(bool enabled) { hierarchical = enabled; }

bool Logger::hierarchicalLoggingEnabled() { return hierarchical; }

QString Logger::fullName() const {
    // The root's name is empty and is left out: a child of the root gives "a", and its child gives
    // "a.b".
    if (!parent_ || parent_->name_.isEmpty()) {
        return name_;
    }
    return parent_->fullName() + u'.' + name_;
}

LogLevel Logger::level() const {
    if (hierarchical) {
        for (const Logger *logger = this; logger; logger = logger->parent_) {
            if (logger->ownLevel_) {
                return *logger->ownLevel_;
            }
        }
    }
    // Also reached when no logger on the chain has a level; the root always has one, because its
    // constructor sets INFO and setLevel refuses to clear it.
    return *root().ownLevel_;
}

void Logger::setLevel(std::optional<LogLevel> level) {
    if (parent_ && !hierarchical) {
        throw StateError(QStringLiteral("Enable hierarchical logging to set the level of a non-root logger"));
    }
    if (!parent_ && !level) {
        throw ArgumentError(QStringLiteral("The root logger needs a level"));
    }
    ownLevel_ = level;
}

bool Logger::isLoggable(LogLevel level) const {
    return !silent_ && static_cast<int>(level) >= static_cast<int>(this->level());
}

void Logger::log(LogLevel level, const QString &message) {
    if (!isLoggable(level)) {
        return;
    }
    const LogRecord record{level, message, fullName(), std::chrono::system_clock::now()};
    if (!hierarchical) {
        root().publish(record);
        return;
    }
    for (Logger *logger = this; logger; logger = logger->parent_) {
        logger->publish(record);
    }
}

void Logger::publish(const LogRecord &record) {
    if (records_.hasListener()) {
        records_.add(record);
    }
}

} // namespace ks
