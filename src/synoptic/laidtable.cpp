/*
 * Lays a synoptic result out as rows of cells, in one of two tables: species by groups, or species
 * by single descriptions. Both set the titles and column counts first, return early for an empty
 * result, then add the heading rows and hand the species rows to a shared routine that puts a
 * caption before each block. Cells carry finished text, so numbers are formatted here in the
 * style's locale. A spanning cell is followed by empty ones, which keeps list positions equal to
 * column numbers.
 */
#include "synoptic/laidtable.h"

#include "synoptic/fidelity.h"
#include "synoptic/synopticanalysis.h"

namespace verdanta::synoptic {
namespace {

// A present species without a cover in the relevé table: the cell must not look empty.
const QString NoCoverMark = QStringLiteral("•");

// The span is only recorded here; the caller has to append the empty cells it covers.
LaidCell heading(const QString &text, int span = 1)
{
    LaidCell c;
    c.text = text;
    c.heading = true;
    c.span = span;
    return c;
}

QString number(const QLocale &locale, double value, int decimals)
{
    return locale.toString(value, 'f', decimals);
}

QString groupCaption(const Group &g)
{
    return g.name;
}

// Four decimals would print a p of 0.00003 as zero, so anything under 0.0001 is shown as "<" and
// that limit. When the fidelity is not known, the reason takes the place of all three numbers.
QString fidelityText(const Fidelity &f, const QLocale &locale)
{
    if (!f.known)
        return QStringLiteral("верность не вычислена: ") + f.reason;
    return QStringLiteral("φ = %1, φ станд. = %2, p (Фишер, одностор.) = %3")
        .arg(number(locale, f.phi, 4), number(locale, f.standardisedPhi, 4),
             f.p < 0.0001 ? QStringLiteral("< ") + number(locale, 0.0001, 4) : number(locale, f.p, 4));
}

QString cellToolTip(const SpeciesRow &row, const Group &g, const GroupCell &cell, const QLocale &locale)
{
    QStringList lines;
    lines << row.name + (row.layer.isEmpty() ? QString() : QStringLiteral(", ярус ") + row.layer);
    // Texts from the files go in with one arg() call, so that a "%1" in them stays text.
    lines << QStringLiteral("%1: в %2 из %3 описаний (%4 %)")
                 .arg(groupCaption(g), QString::number(cell.count), QString::number(g.releves.size()),
                      number(locale, cell.percent, 1));
    // Without cover values there is no mean or range to show, so the line is left out. The last
    // arg() fills %5, the one marker the first call leaves.
    if (cell.coverCount > 0)
        lines << QStringLiteral("покрытие: среднее %1, медиана %2, от %3 до %4 (%5 знач.)")
                     .arg(locale.toString(cell.coverMean, 'g', 4), locale.toString(cell.coverMedian, 'g', 4),
                          locale.toString(cell.coverMin, 'g', 4), locale.toString(cell.coverMax, 'g', 4))
                     .arg(cell.coverCount);
    lines << fidelityText(cell.fidelity, locale);
    if (cell.diagnostic)
        lines << QStringLiteral("диагностический вид группы");
    return lines.join(u'\n');
}

// The heading columns of a species row.
void speciesColumns(QList<LaidCell> &cells, const SpeciesRow &row, bool layers)
{
    LaidCell name;
    name.text = row.name;
    cells << name;
    if (layers) {
        LaidCell layer;
        layer.text = row.layer;
        cells << layer;
    }
}

// A negative block is the remaining species; any other value must be a valid index into r.groups.
QString blockCaption(const SynopticResult &r, int block)
{
    if (block < 0)
        return QStringLiteral("Прочие виды");
    return QStringLiteral("Диагностические виды: %1").arg(r.groups[block].name);
}

QString subtitle(const SynopticResult &r)
{
    QString text = QStringLiteral("Группы по полю «%1»; описаний: %2").arg(r.fieldCaption, QString::number(r.releves.size()));
    if (r.leftOut)
        text += QStringLiteral("; без группы оставлено: %1").arg(r.leftOut);
    return text;
}

// One species with a layer is enough to give the whole table a layer column.
bool hasLayers(const SynopticResult &r)
{
    for (const SpeciesRow &s : r.species)
        if (!s.layer.isEmpty())
            return true;
    return false;
}

// Expects the species already ordered by block: a caption is added whenever the block changes, so
// a block that came back later would be captioned again. `fill` appends the cells of one species
// and must produce columnCount of them. The table's columnCount has to be set before the call,
// since the caption spans it.
template <typename Fill>
void addSpeciesRows(LaidTable &t, const SynopticResult &r, Fill fill)
{
    // Differs from -1, so that a table starting with block -1 still gets its first caption.
    int block = -2;
    for (const SpeciesRow &s : r.species) {
        if (s.block != block) {
            block = s.block;
            // Taken before the caption is appended, so the size is the index the caption row will
            // have.
            t.captionRows << int(t.rows.size());
            QList<LaidCell> caption;
            LaidCell c = heading(blockCaption(r, block), t.columnCount);
            caption << c;
            for (int i = 1; i < t.columnCount; ++i)
                caption << LaidCell();
            t.rows << caption;
        }
        QList<LaidCell> cells;
        fill(cells, s);
        t.rows << cells;
    }
}

} // namespace

// Skips the class numeral, then maps each superscript to its place in the string, which is the
// digit itself: "IV⁸⁰" with numeralLength 2 gives "80", and so does "IV 80" once the space is
// dropped.
QString LaidCell::suffix() const
{
    static const QString sup = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    QString out;
    for (QChar c : QStringView(text).mid(numeralLength)) {
        const qsizetype d = sup.indexOf(c);
        if (d >= 0)
            out += QChar(char16_t(u'0' + d));
        else if (c != u' ')
            out += c;
    }
    return out;
}

// isDigit() also accepts the digits of other scripts, whose codes would index past the array; the
// limit of 128 leaves them unchanged.
QString superscriptDigits(const QString &digits)
{
    static const char16_t sup[] = {u'⁰', u'¹', u'²', u'³', u'⁴', u'⁵', u'⁶', u'⁷', u'⁸', u'⁹'};
    QString out;
    for (QChar c : digits)
        out += c.isDigit() && c.unicode() < 128 ? QChar(sup[c.unicode() - '0']) : c;
    return out;
}

LaidTable synopticTable(const SynopticResult &r, const TableStyle &style)
{
    LaidTable t;
    t.title = QStringLiteral("Синоптическая таблица");
    t.subtitle = subtitle(r);
    t.message = r.message;
    const bool layers = hasLayers(r);
    // With fidelity each group takes two columns, constancy and phi, so 3 groups and a layer
    // column make 2 + 2 * 3 = 8 columns.
    const int perGroup = style.fidelity ? 2 : 1;
    t.headingColumns = layers ? 2 : 1;
    t.columnCount = t.headingColumns + perGroup * int(r.groups.size());
    if (r.isEmpty())
        return t;

    QList<LaidCell> names{heading(QStringLiteral("Группа"))};
    QList<LaidCell> sizes{heading(QStringLiteral("Описаний"))};
    if (layers) {
        names << heading(QStringLiteral("Ярус"));
        sizes << heading(QString());
    }
    for (const Group &g : r.groups) {
        names << heading(groupCaption(g), perGroup);
        LaidCell size = heading(QString::number(g.releves.size()), perGroup);
        size.number = true;
        sizes << size;
        if (style.fidelity) {
            // Fills the second column under the group's spanning heading.
            names << LaidCell();
            sizes << LaidCell();
        }
    }
    t.rows << names << sizes;
    if (style.fidelity) {
        QList<LaidCell> sub{heading(QStringLiteral("Вид"))};
        if (layers)
            sub << heading(QString());
        for (qsizetype g = 0; g < r.groups.size(); ++g)
            sub << heading(QStringLiteral("пост.")) << heading(QStringLiteral("φ"));
        t.rows << sub;
    }
    // Two rows, or three with the fidelity subheadings; counted before the species rows join the
    // same list.
    t.headingRows = int(t.rows.size());

    addSpeciesRows(t, r, [&](QList<LaidCell> &cells, const SpeciesRow &s) {
        speciesColumns(cells, s, layers);
        for (qsizetype g = 0; g < r.groups.size(); ++g) {
            // The cells of a species run parallel to r.groups.
            const GroupCell &gc = s.cells[g];
            LaidCell c;
            c.shaded = gc.diagnostic;
            c.toolTip = cellToolTip(s, r.groups[g], gc, style.locale);
            // A species absent from the group keeps an empty text, but its cell still has the tool
            // tip.
            if (gc.count > 0) {
                const QString numeral = QString::fromLatin1(constancyNumeral(gc.constancyClass));
                const QString suffix =
                    QString::number(style.suffix == TableStyle::Suffix::Percent ? gc.shownPercent : gc.count);
                // suffix() and numeral() split the text at this length, so it must count the
                // numeral alone, without the space or the superscripts.
                c.numeralLength = quint16(numeral.size());
                c.text = numeral + (style.superscript ? superscriptDigits(suffix) : u' ' + suffix);
            }
            cells << c;
            if (style.fidelity) {
                LaidCell f;
                f.shaded = gc.diagnostic;
                f.number = true;
                f.toolTip = c.toolTip;
                // An unknown phi leaves the cell empty rather than showing a number; the tool tip
                // gives the reason.
                if (gc.fidelity.known)
                    f.text = number(style.locale, gc.fidelity.standardisedPhi, 2);
                cells << f;
            }
        }
    });
    return t;
}

// Gives each description a column of its own, with the columns of a group side by side. The four
// heading rows are built by one loop over their captions, and the species rows then walk the same
// column order.
LaidTable releveTable(const SynopticResult &r, const TableStyle &style)
{
    LaidTable t;
    t.title = QStringLiteral("Таблица описаний");
    t.subtitle = subtitle(r);
    t.message = r.message;
    const bool layers = hasLayers(r);
    t.headingColumns = layers ? 2 : 1;
    t.columnCount = t.headingColumns + int(r.releves.size());
    if (r.isEmpty())
        return t;

    // The descriptions in the order of their groups.
    QList<int> order;
    // Parallel to `order`: groups holding descriptions 4, 7 and 2 give the order 4, 7, 2 and the
    // groups 0, 0, 1.
    QList<int> groupOf;
    for (qsizetype g = 0; g < r.groups.size(); ++g) {
        for (int d : r.groups[g].releves) {
            order << d;
            groupOf << int(g);
        }
    }
    const QStringList captions = {QStringLiteral("Группа"), QStringLiteral("№ камеральный"), QStringLiteral("Дата"),
                                  QStringLiteral("Площадь, кв.м")};
    for (int h = 0; h < captions.size(); ++h) {
        QList<LaidCell> cells{heading(captions[h])};
        // The layer column is named in the last heading row, directly above the species.
        if (layers)
            cells << heading(h == captions.size() - 1 ? QStringLiteral("Ярус") : QString());
        for (qsizetype i = 0; i < order.size(); ++i) {
            const Releve &d = r.releves[order[i]];
            if (h == 0) {
                // The group's name stands in its first column and spans the group; the other
                // columns get empty cells. A group without descriptions has no column and so no
                // heading.
                if (i > 0 && groupOf[i] == groupOf[i - 1]) {
                    cells << LaidCell();
                    continue;
                }
                cells << heading(groupCaption(r.groups[groupOf[i]]), int(r.groups[groupOf[i]].releves.size()));
                continue;
            }
            LaidCell c = heading(h == 1 ? d.officeNumber : h == 2 ? d.date : d.plotArea);
            c.toolTip = d.file.isEmpty() ? QStringLiteral("строка %1").arg(d.row)
                                         : QStringLiteral("%1, строка %2").arg(d.file, QString::number(d.row));
            // The date is the one heading here that is not aligned to the right.
            c.number = h != 2;
            cells << c;
        }
        t.rows << cells;
    }
    t.headingRows = int(t.rows.size());

    addSpeciesRows(t, r, [&](QList<LaidCell> &cells, const SpeciesRow &s) {
        speciesColumns(cells, s, layers);
        for (qsizetype i = 0; i < order.size(); ++i) {
            LaidCell c;
            c.number = true;
            // Covers are keyed by the description's index in r.releves, not by table column. A
            // missing key means the species is absent and leaves the cell empty; a key with an
            // empty cover means it is present and gets the mark.
            const auto it = s.covers.constFind(order[i]);
            if (it != s.covers.cend())
                c.text = it->isEmpty() ? NoCoverMark : *it;
            // Shading follows the column's group, so it also covers descriptions that lack the
            // species.
            c.shaded = s.cells[groupOf[i]].diagnostic;
            cells << c;
        }
    });
    return t;
}

} // namespace verdanta::synoptic
