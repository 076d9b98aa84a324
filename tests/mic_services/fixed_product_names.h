#pragma once

#include "ks_tidewell_app/src/features/mic_update/data/mic_product_names.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QMap>

#include <optional>

namespace mic_services_test {

// A product map held in the test: model to display name (none for an entry without one). A
// model it does not list fails, as a map without that entry does.
class FixedProductNames : public tidewell::MicProductNames {
public:
    explicit FixedProductNames(QMap<QString, std::optional<QString>> names) : names_(std::move(names)) {}

    QCoro::Task<std::optional<QString>> displayNameOf(QString model) const override {
        if (!names_.contains(model)) {
            throw ks::Exception(QStringLiteral("No product map entry for ") + model);
        }
        co_return names_.value(model);
    }

private:
    QMap<QString, std::optional<QString>> names_;
};

} // namespace mic_services_test
