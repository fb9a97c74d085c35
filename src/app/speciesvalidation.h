#pragma once

#include "store/speciesvalidator.h"

namespace verdanta {

class TForm1;

// The tool button "Валидизация": proposes corrections of the species names of the current
// description as it is stored in the description table, shows them all in one list to confirm
// (only corrections of an ending ticked), writes only the confirmed ones and refreshes the view.
// Confirmed changes leave the file unsaved, and the status line tells how many names were
// replaced. With the entry panel open (it commits into the current description, and would write
// the old names back) validation is refused with a message saying why. Returns the replacements
// written.
QList<SpeciesValidator::Replacement> validateCurrentDescription(TForm1 &form, const SpeciesValidator &validator,
                                                                bool entryOpen);

} // namespace verdanta
