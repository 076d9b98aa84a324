#pragma once

#include "ks_tidewell_app/src/features/schools/domain/school.h"

namespace tidewell {

class ProviderContainer;

// What a school row changes on its shown School before the row stores it.
namespace SchoolRowActions {

// A newly selected school shows its devices again; deselecting changes nothing else.
void changeSelection(ProviderContainer &container, School &school, bool selected);
// Hiding first drops the school's devices from the selected targets, then hides them.
void toggleVisibility(ProviderContainer &container, School &school);

} // namespace SchoolRowActions

} // namespace tidewell
