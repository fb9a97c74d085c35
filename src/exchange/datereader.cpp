/*
 * Tries a date cell first as one word with hyphens or dots, then as a sequence of words. Each form
 * yields year, month and day as numbers, with 0 for a month or day not given and -1 for a missing
 * year or unreadable digits. The common last step checks that the parts make a real date and
 * writes only those that are known.
 */
#include "exchange/datereader.h"

#include <QDate>
#include <QStringList>

namespace verdanta::exchange {
namespace {

const char16_t *const MonthNames[12] = {u"январь", u"февраль", u"март",     u"апрель",  u"май",    u"июнь",
                                        u"июль",   u"август",  u"сентябрь", u"октябрь", u"ноябрь", u"декабрь"};
const char16_t *const MonthGenitives[12] = {u"января", u"февраля", u"марта",    u"апреля",  u"мая",    u"июня",
                                            u"июля",   u"августа", u"сентября", u"октября", u"ноября", u"декабря"};

// 1..12 for a month word: the name, its genitive, or at least its first three letters ("Сен",
// "сент."), in any letter case; 0 for anything else.
int monthOfWord(const QString &word)
{
    QString w = word.toLower();
    if (w.endsWith(u'.'))
        w.chop(1);
    // Three letters are the fewest that tell all months apart: "ма" would fit both март and май,
    // "ию" both июнь and июль.
    if (w.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        const QString name = QString::fromUtf16(MonthNames[m]);
        if (w == QString::fromUtf16(MonthGenitives[m]) || name.startsWith(w))
            return m + 1;
    }
    return 0;
}

// A whole number of 1 to `digits` digits (exactly `digits` when `exact`), else -1.
int number(const QString &text, int digits, bool exact)
{
    // The length limit also keeps the sum below from overflowing. Signs and blanks are refused,
    // and "0" gives 0, which callers must tell from a part not given.
    if (text.isEmpty() || text.size() > digits || (exact && text.size() != digits))
        return -1;
    int v = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

QString iso(int year, int month, int day)
{
    QString text = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    if (month > 0)
        text += QStringLiteral("-%1").arg(month, 2, 10, QLatin1Char('0'));
    if (day > 0)
        text += QStringLiteral("-%1").arg(day, 2, 10, QLatin1Char('0'));
    return text;
}

// Checks the parts read (0 = not given) and makes the ISO text of what is sure.
QString assemble(int year, int month, int day, QString *problem)
{
    if (year < 0) {
        *problem = QStringLiteral("год не указан");
        return QString();
    }
    // "15 2013" ends up here: the 15 was taken as a day, no month followed, and "2013" is returned
    // together with a problem. A result and a problem can therefore occur together.
    if (month == 0 && day > 0) {
        *problem = QStringLiteral("день без месяца; взят только год");
        return iso(year, 0, 0);
    }
    // QDate can check only a full date, so a month without a day is tested by its range alone.
    if (month > 12 || (day > 0 && !QDate(year, month, day).isValid())) {
        *problem = QStringLiteral("такой даты нет");
        return QString();
    }
    return iso(year, month, day);
}

} // namespace

QString readIsoDate(QStringView cell, QString *problem)
{
    QString ignored;
    if (!problem)
        problem = &ignored;
    problem->clear();
    // Also turns tabs into blanks and joins runs of them, so the split below meets no empty words
    // from padding.
    QString text = cell.toString().simplified();
    if (text.isEmpty())
        return QString();
    // "2013 г.", "2013г"
    for (const QString &suffix : {QStringLiteral(" г."), QStringLiteral("г."), QStringLiteral(" г"), QStringLiteral("г")})
        if (text.endsWith(suffix, Qt::CaseInsensitive)) {
            // The suffixes with a blank are tried before those without: taking "г." from "2013 г."
            // first would leave a trailing blank and send the year to the wrong branch.
            text.chop(suffix.size());
            break;
        }
    const QString unreadable = QStringLiteral("дата не читается");

    // Dotted and ISO forms.
    if (!text.contains(u' ')) {
        if (text.contains(u'-')) {
            const QStringList p = text.split(u'-');
            const int y = number(p[0], 4, true);
            const int m = p.size() > 1 ? number(p[1], 2, true) : 0;
            const int d = p.size() > 2 ? number(p[2], 2, true) : 0;
            // A written "00" is refused, because 0 stands for a part not given and "2013-00" would
            // quietly become "2013".
            if (p.size() > 3 || y < 0 || m < 0 || d < 0 || (p.size() > 1 && m == 0) || (p.size() > 2 && d == 0)) {
                *problem = unreadable;
                return QString();
            }
            return assemble(y, m, d, problem);
        }
        const QStringList p = text.split(u'.');
        if (p.size() <= 3) {
            // Parts are counted from the end, so "2013", "09.2013" and "5.9.2013" share this code;
            // the last gives 2013-09-05. Text that does not fit goes on to the word scan, where a
            // lone "сент." is recognised and the missing year reported.
            const int y = number(p.last(), 4, true);
            const int m = p.size() > 1 ? number(p[p.size() - 2], 2, false) : 0;
            const int d = p.size() > 2 ? number(p[0], 2, false) : 0;
            if (y >= 0 && m >= 0 && d >= 0 && (p.size() < 2 || m > 0) && (p.size() < 3 || d > 0))
                return assemble(y, m, d, problem);
        }
    }

    // Day, month and year as the entry panel joins them; any of them may be missing.
    const QStringList words = text.split(u' ');
    int day = 0, month = 0, year = -1;
    // Every word must find a place, or the whole cell is unreadable. The year is accepted only as
    // the last word, with four digits: "15 09 2013" gives day 15, month 9, year 2013.
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &w = words[i];
        const bool last = i + 1 == words.size();
        int v = -1;
        if (last && (v = number(w, 4, true)) >= 0 && year < 0) {
            year = v;
        } else if ((v = monthOfWord(w)) > 0 && month == 0 && year < 0) {
            month = v;
        } else if ((v = number(w, 2, false)) > 0 && year < 0) {
            // A number before the month is the day; between the day and the year, the month.
            if (day == 0 && month == 0)
                day = v;
            else if (month == 0 && day > 0)
                month = v;
            else {
                *problem = unreadable;
                return QString();
            }
        } else {
            *problem = unreadable;
            return QString();
        }
    }
    if (year < 0 && (day > 0 || month > 0)) {
        *problem = QStringLiteral("год не указан");
        return QString();
    }
    return assemble(year, month, day, problem);
}

} // namespace verdanta::exchange
