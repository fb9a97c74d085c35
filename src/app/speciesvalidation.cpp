/*
 * Runs one validation pass over a single table row: the validator's proposals become a tick list,
 * the items still ticked on confirmation are written back, and the view, the unsaved mark and the
 * status line follow from what was written. Proposals and list items are paired by index alone.
 * Both early returns, for an open entry panel and for a cancelled list, come before the write and
 * before the unsaved mark.
 */
#include "app/speciesvalidation.h"

#include "app/tform1.h"
#include "store/descriptionrecord.h"
#include "ui/dialogs.h"

namespace verdanta {
namespace {

const QString Title = QStringLiteral("Мирвела // Валидизация");

// The list the person confirms: slot, name and replacement, a correction of an ending ticked.
TickList proposalList(int row, const QList<SpeciesValidator::Replacement> &proposed)
{
    TickList list;
    list.title = Title;
    list.text = QStringLiteral("Описание %1: названия видов, которые можно заменить названиями списка видов.\n"
                               "Отмечены только исправления окончаний. Остальные замены могут дать другой вид "
                               "(когда верного названия нет в списке): отметьте их, только если уверены.")
                    .arg(row);
    list.columns = {QStringLiteral("№"), QStringLiteral("Название"), QStringLiteral("Замена")};
    // One item per proposal, in the same order: the caller finds the ticked replacements by
    // position, so skipping or sorting here would confirm the wrong ones. Slots count from 0 and
    // are shown from 1, so slot 0 appears as 1.
    for (const SpeciesValidator::Replacement &r : proposed)
        list.items.append({{QString::number(r.slot + 1), r.oldName, r.newName},
                           SpeciesValidator::isEnding(r.oldName, r.newName)});
    return list;
}

} // namespace

QList<SpeciesValidator::Replacement> validateCurrentDescription(TForm1 &form, const SpeciesValidator &validator,
                                                                bool entryOpen)
{
    // Read once, so that the proposals, the list shown and the write all concern the same row.
    const int row = form.currentDescription();
    Dialogs &dialogs = form.dialogs();
    if (entryOpen) {
        dialogs.beep();
        dialogs.message(&form, Title,
                        QStringLiteral("Описание %1 открыто на панели ввода: валидизация изменила бы названия видов "
                                       "в таблице, а \"Готово\" записало бы поверх них прежние названия с панели.\n\n"
                                       "Завершите ввод (\"Готово\" или \"Отмена\") и повторите валидизацию.")
                            .arg(row),
                        Dialogs::Icon::Warning);
        return {};
    }

    form.showProgress();
    // Two thirds of a percent per slot: the gauge reaches 100 at the last slot.
    const QList<SpeciesValidator::Replacement> proposed = validator.proposals(
        form.descriptionTable(), row, [&form](int slot) { form.setProgress(2 * slot / 3); });
    // Hidden before the list opens, so the gauge does not stay up while the person decides.
    form.hideProgress();

    // Stays empty when nothing was proposed or ticked; the steps below still run, and the status
    // line reports 0 replaced.
    QList<SpeciesValidator::Replacement> confirmed;
    if (!proposed.isEmpty()) {
        TickList list = proposalList(row, proposed);
        // The ticks come back in the list itself, hence the pointer.
        if (!dialogs.confirmTicks(&form, &list)) {
            form.setStatusText(
                QStringLiteral("Валидизация описания %1 отменена: названия видов не изменены").arg(row));
            return {};
        }
        for (qsizetype i = 0; i < proposed.size(); ++i)
            if (list.items.value(i).ticked)
                confirmed.append(proposed[i]);
    }

    const QList<SpeciesValidator::Replacement> written =
        SpeciesValidator::applyToRow(form.descriptionTable(), row, confirmed);
    form.SpeedButtonOSWEGITClick();
    // Decided by what was written, not by what was confirmed.
    if (!written.isEmpty())
        form.setUnsaved();
    // With 5 proposed and 2 written the text ends in "2 из 5 предложенных"; with none proposed it
    // ends at the 0.
    QString status = QStringLiteral("Валидизация описания %1: заменено названий видов: %2").arg(row).arg(written.size());
    if (!proposed.isEmpty())
        status += QStringLiteral(" из %1 предложенных").arg(proposed.size());
    form.setStatusText(status);
    return written;
}

} // namespace verdanta
