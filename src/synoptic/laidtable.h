#pragma once

#include <QList>
#include <QLocale>
#include <QString>

namespace verdanta::synoptic {

struct SynopticResult;

// A table as the window's grids, HTML and ODF text show it: rows of cells, the first rows
// headings. Every renderer draws the same cells, so the three cannot disagree.
// A relevé table of a large query has millions of cells, so a cell keeps only its text, its tool
// tip and a few small fields.
struct LaidCell
{
    QString text;        // the whole text, as a grid shows it
    QString toolTip;     // plain text
    qint32 span = 1;     // columns this cell covers (the following ones are empty)
    // A constancy cell: the class ("IV") is the first this many characters of the text; the
    // count or percent follows ("⁸⁰" or " 80").
    quint16 numeralLength = 0;
    bool heading = false;
    bool shaded = false; // a diagnostic species of the column's group
    bool number = false; // aligned to the right

    QString numeral() const { return text.left(numeralLength); }
    // The count or percent of a constancy cell as plain digits ("80").
    QString suffix() const;
};

struct LaidTable
{
    QString title;
    QString subtitle;
    int headingRows = 0;
    int headingColumns = 1;
    int columnCount = 0;
    QList<QList<LaidCell>> rows;
    // Rows that carry a block's caption in their first cell, spanning the table.
    QList<int> captionRows;
    // Empty unless the table is empty, then why.
    QString message;
};

struct TableStyle
{
    enum class Suffix { Percent, Count };
    Suffix suffix = Suffix::Percent;
    // "V⁸⁰" rather than "V 80".
    bool superscript = true;
    // The synoptic table shows the standardised phi beside each group's constancy.
    bool fidelity = false;
    // Numbers as the person reads them.
    QLocale locale;
};

// Species in rows, groups in columns: constancy class with its suffix, the standardised phi
// where asked; the group sizes in the heading.
LaidTable synopticTable(const SynopticResult &result, const TableStyle &style);
// Species in rows, the descriptions in columns grouped: each cell the cover as written; the
// headings give the group, office number, date and plot area.
LaidTable releveTable(const SynopticResult &result, const TableStyle &style);

// Digits as superscripts ("80" -> "⁸⁰").
QString superscriptDigits(const QString &digits);

} // namespace verdanta::synoptic
