/*
 * Records a tracing span in memory for tests. Each child is itself a RecordedSpan, kept in start
 * order and handed back to the caller, so a test can walk the whole tree from its root afterwards.
 * Data values are kept by key, with the last value for a repeated key winning. Finishing only sets
 * the flag that isFinished reports.
 */
#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/domain/isentry_span.h"

#include <QJsonObject>

#include <memory>
#include <optional>
#include <vector>

// A span that keeps what it was told, with its children in the order they were started.
class RecordedSpan : public tidewell::ISentrySpan {
public:
    RecordedSpan(QString operation, std::optional<QString> description)
        : operation(std::move(operation)), description(std::move(description)) {}

    std::shared_ptr<tidewell::ISentrySpan> startChild(const QString &childOperation,
                                                      const std::optional<QString> &childDescription) override {
        children.push_back(std::make_shared<RecordedSpan>(childOperation, childDescription));
        return children.back();
    }
    void setData(const QString &key, const QJsonValue &value) override { data.insert(key, value); }
    void finish() override { finished = true; }
    bool isFinished() const override { return finished; }

    QString operation;
    std::optional<QString> description;
    QJsonObject data;
    bool finished = false;
    std::vector<std::shared_ptr<RecordedSpan>> children;
};
