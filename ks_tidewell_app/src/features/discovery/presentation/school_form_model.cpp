/*
 * Backs the add-school form. It follows the tapped-school provider to set the form's initial texts
 * and turns the validators' optional messages into plain strings for QML. On a valid submit it
 * builds a School and launches SchoolController::addSchool without awaiting it. Every change to
 * the initial texts goes through rebuild, which emits formChanged so the form is built anew.
 */
#include "ks_tidewell_app/src/features/discovery/presentation/school_form_model.h"

#include "ks_tidewell_app/src/features/discovery/presentation/school_controller.h"
#include "ks_tidewell_app/src/features/discovery/presentation/school_form_validators.h"
#include "ks_tidewell_app/src/features/discovery/presentation/school_tapped_provider.h"
#include "ks_tidewell_app/src/utils/ipv4_extensions.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include <memory>

namespace tidewell {

namespace {

QString orEmpty(const std::optional<QString> &message) {
    return message.value_or(QString());
}

} // namespace

SchoolFormModel::SchoolFormModel(QObject *parent)
    : ControllerState(watchedController(schoolControllerProvider), parent) {}

void SchoolFormModel::watch(ProviderContainer &container) {
    ControllerState::watch(container);
    // Reads the tapped school each time it runs. A null one (no tap yet) gives an empty form;
    // otherwise the form gets its name and both addresses as dotted text.
    auto showTapped = [this, &container] {
        const SchoolPtr tapped = container.read(schoolTappedProvider)->state();
        if (tapped == nullptr) {
            rebuild({}, {}, {});
            return;
        }
        rebuild(tapped->name, tapped->startAddress.toString(), tapped->endAddress.toString());
    };
    // The listener covers later taps. The direct call below sets the form from the state held
    // right now.
    keep(container.listen(schoolTappedProvider, showTapped));
    showTapped();
}

void SchoolFormModel::rebuild(QString name, QString start, QString end) {
    initialName_ = std::move(name);
    initialStart_ = std::move(start);
    initialEnd_ = std::move(end);
    emit formChanged();
}

QString SchoolFormModel::nameMessage(const QString &name) const {
    return orEmpty(SchoolFormValidators::nameMessage(name));
}

QString SchoolFormModel::startMessage(const QString &start) const {
    return orEmpty(SchoolFormValidators::startIpMessage(start));
}

QString SchoolFormModel::endMessage(const QString &start, const QString &end) const {
    return orEmpty(SchoolFormValidators::endIpMessage(start, end));
}

bool SchoolFormModel::submit(const QString &name, const QString &start, const QString &end) {
    const bool valid = !SchoolFormValidators::nameMessage(name) && !SchoolFormValidators::startIpMessage(start) &&
                       !SchoolFormValidators::endIpMessage(start, end);
    if (!valid) {
        return false;
    }
    // The validators above already accepted both texts, so each parse here yields an address.
    auto school = std::make_shared<School>(0, name, *StringExtension::tryToIPv4(start),
                                           *StringExtension::tryToIPv4(end), false, true);
    launch([this, school] { return controller<SchoolController>().addSchool(school); });
    // The form is emptied at once, before the add finishes and whatever its outcome.
    rebuild({}, {}, {});
    return true;
}

} // namespace tidewell
