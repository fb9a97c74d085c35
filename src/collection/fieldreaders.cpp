// The collection's own small readers of dates and coordinates. They stand alone in this file so
// that a fuller shared reader of the same forms can replace them without touching the rest.
#include "collection/fieldreaders.h"

#include <QDate>
#include <QStringList>

#include <charconv>
#include <cmath>

namespace verdanta::collection {
namespace {

// Month names as the entry panel offers them (nominative), and the genitive that people type.
int monthNumber(QStringView word)
{
    static const char16_t *const Names[12][2] = {
        {u"январь", u"января"},   {u"февраль", u"февраля"}, {u"март", u"марта"},     {u"апрель", u"апреля"},
        {u"май", u"мая"},         {u"июнь", u"июня"},       {u"июль", u"июля"},      {u"август", u"августа"},
        {u"сентябрь", u"сентября"}, {u"октябрь", u"октября"}, {u"ноябрь", u"ноября"}, {u"декабрь", u"декабря"}};
    // Lower-casing first makes any casing match. An abbreviation matches nothing and gives 0,
    // which readDate takes as an unreadable month.
    const QString lower = word.toString().toLower();
    for (int m = 0; m < 12; ++m)
        for (const char16_t *name : Names[m])
            if (lower == QStringView(name))
                return m + 1;
    return 0;
}

// False for an empty string and for digits outside ASCII, so a text that passes holds at least one
// digit.
bool digitsOnly(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A number of plain ASCII digits with an optional sign and one decimal point or comma, read
// without the C library's locale.
std::optional<double> plainNumber(QStringView s)
{
    // Both separators become a point, so "1,2.3" turns into "1.2.3"; from_chars then stops at the
    // second point and the check on `end` refuses the text.
    QByteArray bytes;
    for (QChar c : s) {
        if (c == u',')
            bytes += '.';
        else if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+')
            bytes += char(c.unicode());
        else
            return std::nullopt;
    }
    const char *begin = bytes.constData();
    // std::from_chars accepts a leading minus but no leading plus.
    if (!bytes.isEmpty() && bytes[0] == '+')
        ++begin;
    double value = 0;
    const auto [end, ec] = std::from_chars(begin, bytes.constData() + bytes.size(), value);
    if (ec != std::errc() || end != bytes.constData() + bytes.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool validYear(int y) { return y >= 1000 && y <= 9999; }

} // namespace

ReadDate readDate(QStringView text)
{
    ReadDate result;
    const QString t = text.toString().simplified();
    if (t.isEmpty())
        return result;
    // Zero stands for a part that was not given; the test before the ISO form is built relies on
    // it.
    int day = 0, month = 0, year = 0;
    // "2013-06-15"
    if (t.size() == 10 && t[4] == u'-' && t[7] == u'-' && digitsOnly(QStringView(t).mid(0, 4))
        && digitsOnly(QStringView(t).mid(5, 2)) && digitsOnly(QStringView(t).mid(8, 2))) {
        year = QStringView(t).mid(0, 4).toInt();
        month = QStringView(t).mid(5, 2).toInt();
        day = QStringView(t).mid(8, 2).toInt();
    } else if (const QStringList dots = t.split(u'.'); dots.size() == 3 && digitsOnly(dots[0]) && digitsOnly(dots[1])
                                                      && digitsOnly(dots[2]) && dots[2].size() == 4) {
        // "15.06.2013"
        day = dots[0].toInt();
        month = dots[1].toInt();
        year = dots[2].toInt();
    } else {
        // "15 Июнь 2013", "Июнь 2013", "2013"
        const QStringList words = t.split(u' ');
        if (words.size() > 3 || !digitsOnly(words.last()) || words.last().size() != 4)
            return result;
        year = words.last().toInt();
        if (words.size() >= 2) {
            // The month is the word before the year, whether or not a day precedes it.
            month = monthNumber(words[words.size() - 2]);
            if (!month)
                return result;
        }
        if (words.size() == 3) {
            if (!digitsOnly(words[0]) || words[0].size() > 2)
                return result;
            day = words[0].toInt();
        }
    }
    if (!validYear(year))
        return result;
    result.year = year;
    // A day or month that forms no real date costs only the ISO form: "31.02.2013" still gives the
    // year 2013, with `iso` empty.
    if (day && month) {
        const QDate date(year, month, day);
        if (date.isValid())
            result.iso = date.toString(Qt::ISODate);
    }
    return result;
}

std::optional<double> readDegrees(QStringView text, double limit)
{
    QString t = text.toString().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    double sign = 1;
    const QChar last = t.back().toUpper();
    // The letter is cut off before the number is read, since plainNumber would refuse it. South
    // and west negate; the Cyrillic С is north, unlike the Latin S.
    if (QStringView(u"NSEWСЮВЗ").contains(last)) {
        if (last == u'S' || last == u'W' || last == QChar(u'Ю') || last == QChar(u'З'))
            sign = -1;
        t.chop(1);
        t = t.trimmed();
    }
    // Degrees, then optionally minutes and seconds, each ended by its mark.
    static const QString DegreeMarks = QStringLiteral("°º");
    static const QString MinuteMarks = QStringLiteral("'′’");
    static const QString SecondMarks = QStringLiteral("\"″”");
    double parts[3] = {0, 0, 0};
    int count = 0;
    QString number;
    bool marked = false;
    // The loop runs one step past the end so that a last number without a mark is still taken.
    for (qsizetype i = 0; i <= t.size(); ++i) {
        const QChar c = i < t.size() ? t[i] : QChar();
        int part = -1;
        if (DegreeMarks.contains(c))
            part = 0;
        else if (MinuteMarks.contains(c))
            part = 1;
        else if (SecondMarks.contains(c))
            part = 2;
        if (part < 0 && i < t.size()) {
            if (c != u' ')
                number += c;
            continue;
        }
        if (number.isEmpty())
            continue;
        // In "54.41" nothing was marked, so the number is degrees; in "54°24" the count is 1 after
        // the degree mark, so 24 is minutes.
        if (part < 0)
            part = marked ? count : 0; // a bare number: degrees, or the part after the last mark
        // Marks must go from degrees to seconds without repeats, and no number may follow the
        // seconds: there `part` would be 3, outside `parts`.
        if (part < count || part > 2)
            return std::nullopt;
        const auto value = plainNumber(number);
        if (!value || (part > 0 && (*value < 0 || *value >= 60)))
            return std::nullopt;
        parts[part] = *value;
        count = part + 1;
        marked = true;
        number.clear();
    }
    if (!count)
        return std::nullopt;
    // The parts are added as magnitudes and the sign is applied last: 54°24'35" gives 54 + 0.4 +
    // 0.00972 = 54.40972, and -38°30' gives -38.5, not -37.5. The test for a leading minus is
    // needed for "-0°30'", where parts[0] is -0.0 and does not compare below zero.
    const double degrees = std::fabs(parts[0]) + parts[1] / 60 + parts[2] / 3600;
    const double value = (parts[0] < 0 || t.startsWith(u'-') ? -degrees : degrees) * sign;
    if (std::fabs(value) > limit)
        return std::nullopt;
    return value;
}

// Only outer blanks are dropped; one inside the number makes plainNumber refuse it.
std::optional<double> readNumber(QStringView text)
{
    return plainNumber(text.trimmed());
}

} // namespace verdanta::collection
