/*
 * Translates the cover codes of five field scales into the cover text that goes into a
 * description. Each scale is a table built once, listing the accepted spellings, an explanation
 * and the resulting cover. read() looks a cell up in the table of its scale, and describe() prints
 * the same table, so the help text follows any change to the codes. The percent scale also takes
 * plain numbers, which read() handles after the lookup. A scale's position in names() is also its
 * Kind.
 */
#include "exchange/coverscale.h"

#include "exchange/descriptionsite.h"
#include "store/numbertext.h"

#include <QLocale>

namespace verdanta::exchange {
namespace {

// Marks that stand in place of a number; describe() compares covers with them to print them in
// quotes without a per cent sign.
const QString Solitary = QStringLiteral("Ед.");
const QString Plus = QStringLiteral("+");

// A class from `low` to `high` per cent: its midpoint in the files' number format.
CoverScale::Code range(QStringList spellings, double low, double high)
{
    // The class from 5 to 12.5 gets the cover 8.75, written in the Russian number format.
    const QLocale ru(QLocale::Russian);
    return {spellings, QStringLiteral("%1–%2 %").arg(formatNumber(low, ru), formatNumber(high, ru)),
            formatNumber((low + high) / 2, ru)};
}

const QList<CoverScale::Code> &percentCodes()
{
    // Just the marks are listed: a number isn't in this table and is parsed in read(). The first
    // spelling of a code is the one describe() shows, the others follow in brackets.
    static const QList<CoverScale::Code> codes = {
        {{Plus}, QStringLiteral("меньше 1 %"), Plus},
        {{Solitary, QStringLiteral("Ед"), QStringLiteral("r"), QStringLiteral("R"), QStringLiteral("*")},
         QStringLiteral("единичные особи"),
         Solitary},
    };
    return codes;
}

const QList<CoverScale::Code> &braunBlanquetCodes()
{
    // The two lowest codes stay marks instead of getting a midpoint. The undivided "2" gives 15,
    // between 8.75 for "2a" and 18.75 for "2b".
    static const QList<CoverScale::Code> codes = {
        {{QStringLiteral("r"), QStringLiteral("R")}, QStringLiteral("единичные особи"), Solitary},
        {{Plus}, QStringLiteral("меньше 1 %, несколько особей"), Plus},
        range({QStringLiteral("1")}, 1, 5),
        // Many individuals, cover under 5 %: the extended scale's "2m" takes 4 %.
        {{QStringLiteral("2m"), QStringLiteral("2M")}, QStringLiteral("много особей, меньше 5 %"), QStringLiteral("4")},
        range({QStringLiteral("2a"), QStringLiteral("2A")}, 5, 12.5),
        range({QStringLiteral("2b"), QStringLiteral("2B")}, 12.5, 25),
        range({QStringLiteral("2")}, 5, 25), // the old scale, before 2 was divided
        range({QStringLiteral("3")}, 25, 50),
        range({QStringLiteral("4")}, 50, 75),
        range({QStringLiteral("5")}, 75, 100),
    };
    return codes;
}

// Londo's decimal scale: tenths below 5 %, then one step for each 10 %.
const QList<CoverScale::Code> &londoCodes()
{
    static const QList<CoverScale::Code> codes = [] {
        // Cells are matched as text, not as numbers, so each form with or without the zero, with a
        // point or a comma, has to be listed. The midpoints are 0.5, 2, 4 and, for "1", 10.
        QList<CoverScale::Code> c = {
            range({QStringLiteral(".1"), QStringLiteral("0.1"), QStringLiteral("0,1"), QStringLiteral(",1")}, 0, 1),
            range({QStringLiteral(".2"), QStringLiteral("0.2"), QStringLiteral("0,2"), QStringLiteral(",2")}, 1, 3),
            range({QStringLiteral(".4"), QStringLiteral("0.4"), QStringLiteral("0,4"), QStringLiteral(",4")}, 3, 5),
            range({QStringLiteral("1")}, 5, 15),
        };
        // Each step is centred on its tens: 2 covers 15 to 25 and gives 20, 9 covers 85 to 95 and
        // gives 90.
        for (int k = 2; k <= 9; ++k)
            c << range({QString::number(k)}, k * 10 - 5, k * 10 + 5);
        // Kept out of the loop, where its upper bound would be 105; cut at 100, it gives 97.5.
        c << range({QStringLiteral("10")}, 95, 100);
        return c;
    }();
    return codes;
}

const QList<CoverScale::Code> &dominCodes()
{
    // "+" and "1" give the same cover; the index in the Reading still tells them apart. Here "+"
    // means a single plant, so it maps to Solitary and "2" takes the Plus mark.
    static const QList<CoverScale::Code> codes = {
        {{Plus}, QStringLiteral("одна особь, покрытие неизмеримо"), Solitary},
        {{QStringLiteral("1")}, QStringLiteral("одна-две особи, покрытие неизмеримо"), Solitary},
        {{QStringLiteral("2")}, QStringLiteral("несколько особей, меньше 1 %"), Plus},
        range({QStringLiteral("3")}, 1, 4),
        range({QStringLiteral("4")}, 4, 10),
        range({QStringLiteral("5")}, 10, 25),
        range({QStringLiteral("6")}, 25, 33),
        range({QStringLiteral("7")}, 33, 50),
        range({QStringLiteral("8")}, 50, 75),
        range({QStringLiteral("9")}, 75, 90),
        range({QStringLiteral("10")}, 90, 100),
    };
    return codes;
}

const QList<CoverScale::Code> &presenceCodes()
{
    // The empty cover means present with no amount known. "+" is just a tick on this scale and
    // doesn't become the Plus mark.
    static const QList<CoverScale::Code> codes = {
        {{QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("+"), QStringLiteral("*"),
          QStringLiteral("v"), QStringLiteral("V")},
         QStringLiteral("вид есть, покрытие не указано"),
         QString()},
    };
    return codes;
}

} // namespace

CoverScale::CoverScale(Kind kind) : m_kind(kind) {}

QStringList CoverScale::names()
{
    // The order must match the enumerators of Kind: fromName turns an index into a Kind, and
    // name() does the reverse.
    return {QStringLiteral("percent"), QStringLiteral("braun-blanquet"), QStringLiteral("londo"),
            QStringLiteral("domin"), QStringLiteral("presence")};
}

bool CoverScale::fromName(const QString &name, CoverScale *scale)
{
    // The match is exact and case-sensitive; on failure *scale is left as it was.
    const qsizetype i = names().indexOf(name);
    if (i < 0)
        return false;
    *scale = CoverScale(Kind(i));
    return true;
}

QString CoverScale::name() const { return names().at(int(m_kind)); }

QString CoverScale::title() const
{
    switch (m_kind) {
    case Kind::Percent: return QStringLiteral("проценты");
    case Kind::BraunBlanquet: return QStringLiteral("Браун-Бланке");
    case Kind::Londo: return QStringLiteral("Лондо");
    case Kind::Domin: return QStringLiteral("Домин");
    case Kind::Presence: return QStringLiteral("присутствие");
    }
    return QString();
}

const QList<CoverScale::Code> &CoverScale::codes() const
{
    // Presence leaves the switch for the last return, which gives the function a value on every
    // path.
    switch (m_kind) {
    case Kind::Percent: return percentCodes();
    case Kind::BraunBlanquet: return braunBlanquetCodes();
    case Kind::Londo: return londoCodes();
    case Kind::Domin: return dominCodes();
    case Kind::Presence: break;
    }
    return presenceCodes();
}

CoverScale::Reading CoverScale::read(const QString &cell) const
{
    using What = Reading::What;
    // Tested before any table, so these mean absence on every scale. A lone "." is absent, while
    // ".1" goes on to the Londo table.
    if (cell.isEmpty() || cell == QLatin1String("0") || cell == QLatin1String("-") || cell == QLatin1String("."))
        return {What::Absent, QString(), -1};
    // Present with an empty cover, the same result as a tick on the presence scale, but with no
    // code index.
    if (cell == QLatin1String("NA"))
        return {What::Present, QString(), -1};
    const QList<Code> &table = codes();
    // The match is exact, with no trimming or case folding, which is why the tables list both
    // letter cases. The table comes before numbers: "2" is a class worth 15 in Braun-Blanquet, but
    // 2 per cent on the percent scale.
    for (qsizetype i = 0; i < table.size(); ++i)
        if (table[i].spellings.contains(cell))
            return {What::Present, table[i].cover, int(i)};
    if (m_kind == Kind::Percent) {
        double v = 0;
        // Text that isn't a number, or lies outside 0 to 100, gives a default Reading, as does an
        // unknown code on the other scales.
        if (!readDecimal(cell, &v) || v < 0 || v > 100)
            return {};
        // Zeros spelled otherwise, such as "0.0", pass the first test and are caught here.
        if (v == 0)
            return {What::Absent, QString(), -1};
        // Rewritten in the Russian format whatever decimal sign the cell used; -1 says that no
        // table code stands behind it.
        return {What::Present, formatNumber(v, QLocale(QLocale::Russian)), -1};
    }
    return {};
}

QString CoverScale::describe() const
{
    QString text = QStringLiteral("Шкала %1 (--scale %2): код - покрытие - в описание\n").arg(title(), name());
    // Numbers have no entry in the table, so the percent scale needs this line of its own.
    if (m_kind == Kind::Percent)
        text += QStringLiteral("  число от 0 до 100 (десятичная точка или запятая) - то же число с запятой\n");
    for (const Code &c : codes()) {
        QStringList also = c.spellings.mid(1);
        // The cover is shown in one of three ways: words when empty, quotes for a mark, a per cent
        // sign for a number. Domin's 3 prints as "3 - 1–4 % - 2,5 %".
        text += QStringLiteral("  %1%2 - %3 - %4\n")
                    .arg(c.spellings[0],
                         also.isEmpty() ? QString() : QStringLiteral(" (или %1)").arg(also.join(QStringLiteral(", "))),
                         c.bounds,
                         c.cover.isEmpty() ? QStringLiteral("вид без покрытия")
                         : c.cover == Plus || c.cover == Solitary ? QStringLiteral("\"%1\"").arg(c.cover)
                                                                  : c.cover + QStringLiteral(" %"));
    }
    text += QStringLiteral("  пусто, 0, - и . - вида нет; NA - вид есть, покрытие не указано\n");
    return text;
}

} // namespace verdanta::exchange
