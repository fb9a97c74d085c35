#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace verdanta::exchange {

// The cover scales of published and field tables, and what each code of them becomes in a
// description: one table, used by the import and printed by `import --show-scale`. A class
// becomes the midpoint of its cover bounds in per cent; the two marks of the cover grammar serve
// where they fit ("+": under 1 %, "Ед.": solitary individuals).
//
// In every scale an empty cell, "0", "-" and "." mean "not in the plot", and "NA" means "in the
// plot, cover not given" (R's missing value, as the matrix export writes it).
class CoverScale
{
public:
    enum class Kind { Percent, BraunBlanquet, Londo, Domin, Presence };

    // One code: its spellings (the first is the one shown), its bounds in per cent and the cover
    // written into the description.
    struct Code
    {
        QStringList spellings;
        QString bounds; // as shown: "1–5 %", "единичные особи"
        QString cover;  // "3", "Ед.", "+", "" (present, no cover)
    };

    // What a cell says.
    struct Reading
    {
        enum class What { Absent, Present, Unknown } what = What::Unknown;
        QString cover;  // when present
        int code = -1;  // the code of the table that read it; -1 for "NA" and numbers
    };

    explicit CoverScale(Kind kind = Kind::Percent);

    // "percent", "braun-blanquet", "londo", "domin", "presence".
    static QStringList names();
    // False for a name not among names().
    static bool fromName(const QString &name, CoverScale *scale);

    Kind kind() const { return m_kind; }
    QString name() const;
    // In Russian, for the summary: "Браун-Бланке".
    QString title() const;
    const QList<Code> &codes() const;

    // A cell of the table, trimmed. Unknown: a code outside the scale (or, in per cent, a
    // number outside 0-100).
    Reading read(const QString &cell) const;

    // The table as `--show-scale` prints it, one line a code, with the absence rule.
    QString describe() const;

private:
    Kind m_kind;
};

} // namespace verdanta::exchange
