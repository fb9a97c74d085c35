/*
 * Writes the synoptic results in four forms: two long tables of typed values, and an HTML and an
 * ODF document of a table already laid out. The row functions walk the analysis result through its
 * own indices, from groups to descriptions and from species to cells and covers, so those lists
 * must still match one another. The document functions take the texts, spans and marks from the
 * laid table and compute no figures. They apply the same rules for shading, captions, italics and
 * superscripts separately, so a change to one usually needs its twin in the other.
 */
#include "synoptic/tableoutput.h"

#include "store/tidydescriptions.h"
#include "synoptic/fidelity.h"
#include "synoptic/laidtable.h"
#include "synoptic/synopticanalysis.h"

#include <QBuffer>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>

#include <algorithm>

namespace verdanta::synoptic {
namespace {

// The same grey as #c8c8c8 in the HTML style (c8 is 200); change both together.
const QColor ShadeColour(200, 200, 200);

// An invalid QVariant marks a missing value. Without it the default 0 of an unknown figure would
// read as a measured zero.
QVariant orMissing(bool known, double value)
{
    return known ? QVariant(value) : QVariant();
}

// Both callers test for a negative block first, so that the column is missing there and not an
// empty text.
QString blockName(const SynopticResult &r, int block)
{
    return block < 0 ? QString() : r.groups[block].name;
}

} // namespace

// Absent species get rows too, with count 0: 120 species in 4 groups make 480 rows. The header and
// the value list below are matched by position alone, so a new column must go into both at the
// same place.
TidyTable synopticRows(const SynopticResult &r)
{
    TidyTable t;
    t.header = {QStringLiteral("species"),      QStringLiteral("layer"),       QStringLiteral("block"),
                QStringLiteral("group"),        QStringLiteral("group_size"),  QStringLiteral("count"),
                QStringLiteral("percent"),      QStringLiteral("class"),       QStringLiteral("cover_n"),
                QStringLiteral("cover_mean"),   QStringLiteral("cover_median"), QStringLiteral("cover_min"),
                QStringLiteral("cover_max"),    QStringLiteral("phi"),         QStringLiteral("phi_std"),
                QStringLiteral("fisher_p"),     QStringLiteral("diagnostic")};
    for (const SpeciesRow &s : r.species) {
        for (qsizetype g = 0; g < r.groups.size(); ++g) {
            const GroupCell &c = s.cells[g];
            // A species can be present and still have no numeric cover; its four cover figures are
            // then missing while count and percent are filled.
            const bool covers = c.coverCount > 0;
            const Fidelity &f = c.fidelity;
            t.rows << QVariantList{s.name,
                                   s.layer.isEmpty() ? QVariant() : QVariant(s.layer),
                                   s.block < 0 ? QVariant() : QVariant(blockName(r, s.block)),
                                   r.groups[g].name,
                                   int(r.groups[g].releves.size()),
                                   c.count,
                                   c.percent,
                                   c.count ? QVariant(QString::fromLatin1(constancyNumeral(c.constancyClass)))
                                           : QVariant(),
                                   c.coverCount,
                                   orMissing(covers, c.coverMean),
                                   orMissing(covers, c.coverMedian),
                                   orMissing(covers, c.coverMin),
                                   orMissing(covers, c.coverMax),
                                   orMissing(f.known, f.phi),
                                   orMissing(f.known, f.standardisedPhi),
                                   orMissing(f.known, f.p),
                                   f.known ? QVariant(c.diagnostic ? 1 : 0) : QVariant()};
        }
    }
    return t;
}

// Goes by group, then by description within the group, then by species in the order the analysis
// sorted them. A species absent from a description gives no row.
TidyTable releveRows(const SynopticResult &r, const SynopticOptions &options)
{
    TidyTable t;
    t.header = {QStringLiteral("group"),   QStringLiteral("file"),    QStringLiteral("row"),
                QStringLiteral("office_number"), QStringLiteral("date"), QStringLiteral("plot_area"),
                QStringLiteral("species"), QStringLiteral("layer"),   QStringLiteral("block"),
                QStringLiteral("cover"),   QStringLiteral("cover_value")};
    // Set up as in the analysis, so pass the options the analysis ran with; other values for "+"
    // or single plants would give cover values that disagree with its means.
    TidyDescriptions::CoverRule rule;
    rule.plus = options.plus;
    rule.solitary = options.solitary;
    // Turns an empty text into a missing value, so that a blank date or layer is not taken for a
    // real one.
    const auto text = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    for (const Group &g : r.groups) {
        for (int d : g.releves) {
            const Releve &rel = r.releves[d];
            for (const SpeciesRow &s : r.species) {
                // Keyed by the description's index in the result, the same number the group lists
                // hold.
                const auto it = s.covers.constFind(d);
                if (it == s.covers.cend())
                    continue;
                double value = 0;
                const bool number = TidyDescriptions::coverNumber(*it, rule, options.coverLocale, &value);
                t.rows << QVariantList{g.name,        text(rel.file), rel.row,   text(rel.officeNumber),
                                       text(rel.date), text(rel.plotArea), s.name, text(s.layer),
                                       s.block < 0 ? QVariant() : QVariant(blockName(r, s.block)),
                                       text(*it),     number ? QVariant(value) : QVariant()};
            }
        }
    }
    return t;
}

// Builds the page as one string. A table with a message gets the title, subtitle and message but
// no table element.
QString htmlDocument(const LaidTable &t)
{
    QString h;
    // Both texts go in with one arg() call, so a "%2" inside the title stays text. The title is
    // used twice, for the page title and the heading.
    h += QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                        "<style>\ntable { border-collapse: collapse; font-size: 10pt; }\n"
                        "td, th { border: 1px solid #808080; padding: 1px 4px; }\n"
                        "th { background: #e8e8e8; font-weight: normal; }\n"
                        ".shaded { background: #c8c8c8; }\n.number { text-align: right; }\n"
                        ".block { font-style: italic; text-align: left; }\n.species { font-style: italic; }\n"
                        "</style>\n</head>\n<body>\n<h1>%1</h1>\n<p>%2</p>\n")
             .arg(t.title.toHtmlEscaped(), t.subtitle.toHtmlEscaped());
    if (!t.message.isEmpty()) {
        h += QStringLiteral("<p>%1</p>\n</body>\n</html>\n").arg(t.message.toHtmlEscaped());
        return h;
    }
    h += QStringLiteral("<table>\n");
    const QSet<int> captions(t.captionRows.cbegin(), t.captionRows.cend());
    for (qsizetype r = 0; r < t.rows.size(); ++r) {
        const QList<LaidCell> &row = t.rows[r];
        const bool caption = captions.contains(int(r));
        h += QStringLiteral("<tr>");
        // Cells covered by a span before them are left out.
        qsizetype next = 0;
        for (qsizetype c = 0; c < row.size(); ++c) {
            const LaidCell &cell = row[c];
            // A row holds cells for covered columns as well, and writing them would push the later
            // ones to the right. A cell at column 2 with span 3 sets next to 5, so columns 3 and 4
            // are passed over. A span of 0 counts as 1.
            if (c < next)
                continue;
            next = c + std::max(1, cell.span);
            // A block's caption row is written with td even where its cells are marked as
            // headings; its look comes from the "block" class.
            const bool th = cell.heading && !caption;
            QStringList classes;
            if (cell.shaded)
                classes << QStringLiteral("shaded");
            if (cell.number)
                classes << QStringLiteral("number");
            if (caption)
                classes << QStringLiteral("block");
            // The first column of the body is set in italics through this class; heading cells are
            // left out.
            if (!cell.heading && c == 0)
                classes << QStringLiteral("species");
            h += th ? QStringLiteral("<th") : QStringLiteral("<td");
            if (cell.span > 1)
                h += QStringLiteral(" colspan=\"%1\"").arg(cell.span);
            if (!classes.isEmpty())
                h += QStringLiteral(" class=\"%1\"").arg(classes.join(u' '));
            h += u'>';
            // A constancy cell is split in two: the numeral on the line, the suffix raised. The
            // parts are escaped separately, so the sup tags stay markup.
            if (cell.numeralLength)
                h += cell.numeral().toHtmlEscaped() + QStringLiteral("<sup>") + cell.suffix().toHtmlEscaped()
                     + QStringLiteral("</sup>");
            else
                h += cell.text.toHtmlEscaped();
            h += th ? QStringLiteral("</th>") : QStringLiteral("</td>");
        }
        h += QStringLiteral("</tr>\n");
    }
    h += QStringLiteral("</table>\n</body>\n</html>\n");
    return h;
}

// Builds the document in memory with a text cursor and returns its bytes, or an empty array when
// the writer fails.
QByteArray odfDocument(const LaidTable &t)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat titleFormat;
    titleFormat.setFontPointSize(14);
    titleFormat.setFontWeight(QFont::Bold);
    QTextBlockFormat titleBlock;
    titleBlock.setHeadingLevel(1);
    // A new document already has one empty block, so the title formats that block; inserting
    // another would leave a blank line on top.
    cursor.setBlockFormat(titleBlock);
    cursor.insertText(t.title, titleFormat);
    // The default formats are passed explicitly, because a plain insertBlock() would carry the
    // title's heading level and bold type on to the subtitle.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(t.subtitle);
    if (!t.message.isEmpty()) {
        cursor.insertBlock();
        cursor.insertText(t.message);
    } else if (!t.rows.isEmpty() && t.columnCount > 0) {
        // The condition above ensures at least one row and one column for insertTable(). An empty
        // table leaves just the title and subtitle.
        cursor.insertBlock();
        QTextTableFormat tableFormat;
        tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tableFormat.setBorder(0.5);
        tableFormat.setCellPadding(2);
        tableFormat.setCellSpacing(0);
        tableFormat.setHeaderRowCount(t.headingRows);
        QTextTable *table = cursor.insertTable(int(t.rows.size()), t.columnCount, tableFormat);
        const QSet<int> captions(t.captionRows.cbegin(), t.captionRows.cend());
        for (int r = 0; r < int(t.rows.size()); ++r) {
            const QList<LaidCell> &row = t.rows[r];
            // Stops at the table's width as well as the row's end, so cellAt() is asked just for
            // cells that exist.
            for (int c = 0; c < int(row.size()) && c < t.columnCount; ++c) {
                const LaidCell &cell = row[c];
                QTextTableCell tc = table->cellAt(r, c);
                QTextTableCellFormat cf = tc.format().toTableCellFormat();
                // Shading wins over the heading grey. Caption rows get no heading grey, and 232 is
                // the e8 of the HTML style.
                if (cell.shaded)
                    cf.setBackground(ShadeColour);
                else if (cell.heading && !captions.contains(r))
                    cf.setBackground(QColor(232, 232, 232));
                // The format above is a copy; without this call the background would not reach the
                // cell.
                tc.setFormat(cf);
                QTextCursor in = tc.firstCursorPosition();
                QTextBlockFormat bf;
                bf.setAlignment(cell.number ? Qt::AlignRight : Qt::AlignLeft);
                in.setBlockFormat(bf);
                QTextCharFormat plain;
                // Italics for the same cells as in the HTML: the first body column and the caption
                // rows.
                if ((!cell.heading && c == 0) || captions.contains(r))
                    plain.setFontItalic(true);
                if (cell.numeralLength) {
                    in.insertText(cell.numeral(), plain);
                    // Copied from the plain format, so the raised suffix keeps the cell's italics.
                    QTextCharFormat sup = plain;
                    sup.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
                    in.insertText(cell.suffix(), sup);
                } else {
                    in.insertText(cell.text, plain);
                }
            }
            // Merged after the whole row is filled: once cells are merged, cellAt() for a covered
            // column returns the spanning cell, and the loop above would write the covered cells'
            // format and text into it.
            for (int c = 0; c < int(row.size()); ++c)
                if (row[c].span > 1)
                    table->mergeCells(r, c, 1, row[c].span);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name to tell it from. The buffer must
    // already be open for writing.
    QTextDocumentWriter writer(&buffer, "odf");
    if (!writer.write(&doc))
        return {};
    return bytes;
}

} // namespace verdanta::synoptic
