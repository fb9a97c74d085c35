// The species validator: the list is the input's lines up to an empty one, the names the lines
// after it. Its bucketed search gives what the plain statement of the rule gives (every
// candidate tried in list order against the name as the previous ones left it; a name that is a
// candidate or has at most three characters stays), and validating a row replaces exactly the
// names that rule changes.
#include "fuzzsupport.h"
#include "store/descriptionrecord.h"
#include "store/speciesvalidator.h"
#include "store/stringtable.h"

#include <cstdint>

using namespace verdanta;
using verdanta::fuzz::check;

namespace {

QString plainValidName(const QStringList &candidates, const QString &name)
{
    if (name.size() <= 3 || candidates.contains(name))
        return name;
    QString current = name;
    for (const QString &candidate : candidates)
        if (SpeciesValidator::matches(current, candidate))
            current = candidate;
    return current;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = fuzz::plainLines(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const qsizetype split = lines.indexOf(QString());
    const QStringList list = split < 0 ? lines : lines.mid(0, split);
    const QStringList names = split < 0 ? QStringList() : lines.mid(split + 1);
    const SpeciesValidator validator(list);
    const QStringList candidates = list.mid(1);
    check(validator.candidateCount() == candidates.size());

    StringTable table(record::ColumnCount, 2);
    for (int s = 0; s < qMin<int>(int(names.size()), record::LastSpeciesSlot + 1); ++s)
        table.setCell(record::speciesNameColumn(s), 1, names[s]);
    const QList<SpeciesValidator::Replacement> replaced = validator.validateRow(table, 1);
    int next = 0;
    for (int s = 0; s <= record::LastSpeciesSlot; ++s) {
        const QString name = names.value(s);
        const QString valid = plainValidName(candidates, name);
        check(validator.validName(name) == valid);
        check(table.cell(record::speciesNameColumn(s), 1) == valid);
        if (valid != name) {
            check(next < replaced.size() && replaced[next] == SpeciesValidator::Replacement{s, name, valid});
            ++next;
        }
    }
    check(next == replaced.size());
    return 0;
}
