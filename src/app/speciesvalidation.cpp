#include "app/speciesvalidation.h"

#include "app/tform1.h"
#include "store/descriptionrecord.h"

namespace verdanta {

QList<SpeciesValidator::Replacement> validateCurrentDescription(TForm1 &form, const SpeciesValidator &validator)
{
    const int row = form.currentDescription();
    form.showProgress();
    // Two thirds of a percent per slot: the gauge reaches 100 at the last slot.
    const QList<SpeciesValidator::Replacement> replaced = validator.validateRow(
        form.descriptionTable(), row, [&form](int slot) { form.setProgress(2 * slot / 3); });
    form.SpeedButtonOSWEGITClick();
    form.hideProgress();
    if (!replaced.isEmpty())
        form.setUnsaved();
    form.setStatusText(QStringLiteral("Валидизация описания %1: заменено названий видов: %2").arg(row).arg(replaced.size()));
    return replaced;
}

} // namespace verdanta
