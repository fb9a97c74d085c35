#pragma once

#include "store/speciesvalidator.h"

namespace verdanta {

class TForm1;

// The tool button "Валидизация": corrects the species names of the current description as it
// is stored in the description table (not on the entry panel), with the progress panel shown,
// then refreshes the view. A run that replaced anything leaves the file unsaved, and the status
// line tells how many names were replaced, so no correction goes unnoticed or unsaved.
QList<SpeciesValidator::Replacement> validateCurrentDescription(TForm1 &form, const SpeciesValidator &validator);

} // namespace verdanta
