/*
 * Checks the species names of a description file against a list and prints the replacements it
 * would make as tab-separated lines. Arguments are parsed first, then the descriptions and the
 * list are read, and a SpeciesValidator built from the list goes over the description rows one by
 * one. Accepted replacements are put into the table in memory, which reaches the disk only when an
 * output file is named. The printed listing is held back until that write has succeeded.
 */
#include "cli/validatecommand.h"

#include "cli/commandsupport.h"
#include "store/descriptiontable.h"
#include "store/speciesvalidator.h"
#include "store/textfile.h"

namespace verdanta::cli {
namespace {

struct Arguments
{
    QString file;
    QString list;
    QString output;
    SpeciesValidator::Accept accept = SpeciesValidator::Accept::Endings;
    bool keepFirst1001 = false;
    bool keepBeforeNul = false;
};

// Fills `a` from the words in one pass and reports the first problem it meets to `err`. Options
// and the description file may come in any order; a repeated option takes its last value, while a
// second file name is refused.
bool parseArguments(const QStringList &args, Arguments *a, QTextStream &err)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &word = args[i];
        // Null for a word that is neither --list nor --out, so both options share one branch below
        // that takes the file name.
        QString *value = word == QLatin1String("--list") ? &a->list
                         : word == QLatin1String("--out") ? &a->output
                                                          : nullptr;
        if (word == QLatin1String("--accept")) {
            // QStringList::value gives an empty string past the end, so an --accept without a
            // value ends in the same error as a wrong one.
            const QString value = args.value(++i);
            if (value == QLatin1String("all"))
                a->accept = SpeciesValidator::Accept::All;
            else if (value == QLatin1String("endings"))
                a->accept = SpeciesValidator::Accept::Endings;
            else {
                err << "verdanta-cli: validate: --accept: ожидается all или endings" << Qt::endl;
                return false;
            }
        } else if (word == QLatin1String("--") + KeepFirst1001Option) {
            a->keepFirst1001 = true;
        } else if (word == QLatin1String("--") + KeepBeforeNulOption) {
            a->keepBeforeNul = true;
        } else if (value) {
            // Checked before the index moves: args[++i] past the end of the list is out of range.
            if (i + 1 >= args.size()) {
                err << "verdanta-cli: validate: после " << word << " нужно имя файла" << Qt::endl;
                return false;
            }
            *value = args[++i];
        } else if (word.startsWith(QLatin1String("--"))) {
            err << "verdanta-cli: validate: неизвестный параметр " << word << " (см. verdanta-cli --help)" << Qt::endl;
            return false;
        } else if (a->file.isEmpty()) {
            a->file = word;
        } else {
            err << "verdanta-cli: validate: лишний аргумент \"" << word << "\"" << Qt::endl;
            return false;
        }
    }
    // Tested after the loop because the file and --list may stand anywhere among the words.
    if (a->file.isEmpty() || a->list.isEmpty()) {
        err << "verdanta-cli: validate: нужны файл описаний и --list (см. verdanta-cli --help)" << Qt::endl;
        return false;
    }
    return true;
}

} // namespace

QString validateCommandUsage()
{
    return QStringLiteral(
        "  validate FILE.gbo --list SpeciesValid.vlb [--out OUT.gbo] [--accept all|endings]\n"
        "          [--keep-first-1001] [--keep-before-nul]\n"
        "                           \"Валидизация\" каждого описания файла по списку видов:\n"
        "                           по строке на предложенную замену (строка описания, номер\n"
        "                           вида, прежнее название, новое, \"окончание\" или \"другой\n"
        "                           вид?\") через табуляцию, UTF-8; исправленный файл пишется\n"
        "                           только в --out, так, как его сохраняет Verdanta (--out\n"
        "                           может быть и FILE.gbo, но не списком), и в нём только\n"
        "                           замены --accept: endings (по умолчанию, как отметки окна) -\n"
        "                           исправления окончаний, all - все предложенные\n")
           + keepOptionsUsage();
}

// Returns 2 for unusable arguments, 1 when reading, the rewrite check or writing fails, and 0
// otherwise, also when replacements were proposed.
int runValidateCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Arguments a;
    if (!parseArguments(args, &a, err))
        return 2;
    // The corrected file may replace the description file, never the list it is checked against.
    if (!outputIsNoInput(a.output, {a.list}, "validate", err))
        return 2;
    DescriptionTable table;
    DescriptionTable::FileSummary summary;
    if (!openDescriptions(a.file, table, nullptr, err, &summary))
        return 1;
    // The two keep options matter only here: without --out nothing is rewritten, and a listing
    // alone needs no such permission.
    if (!a.output.isEmpty()
        && !mayRewriteDescriptions(summary, a.file, a.keepFirst1001, a.keepBeforeNul, "validate", err))
        return 1;
    QStringList listLines;
    QString error;
    if (!readTextLines(a.list, &listLines, &error)) {
        err << "verdanta-cli: " << error << Qt::endl;
        return 1;
    }

    const SpeciesValidator validator(listLines);
    QString listing;
    QTextStream lines(&listing);
    for (int row : table.descriptionRows()) {
        const QList<SpeciesValidator::Replacement> proposed = validator.proposals(table, row);
        // All proposals are listed, also those --accept leaves out. Slots count from 0 and are
        // printed from 1, so slot 0 appears as species number 1.
        for (const SpeciesValidator::Replacement &r : proposed)
            lines << row << '\t' << r.slot + 1 << '\t' << tsvField(r.oldName) << '\t' << tsvField(r.newName) << '\t'
                  << (SpeciesValidator::isEnding(r.oldName, r.newName) ? "окончание" : "другой вид?") << '\n';
        // Comes after the row's proposals are taken and listed; with the default Endings, a
        // proposal of another kind is printed but not applied.
        SpeciesValidator::applyToRow(table, row, SpeciesValidator::accepted(proposed, a.accept));
    }
    lines.flush();

    // The replacements are printed only once they are where they were asked to go.
    if (!a.output.isEmpty() && !writeTextLines(a.output, table.fileLines(), &error)) {
        err << "verdanta-cli: " << error << Qt::endl;
        return 1;
    }
    out << listing;
    out.flush();
    return 0;
}

} // namespace verdanta::cli
