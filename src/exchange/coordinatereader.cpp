/*
 * Reads a coordinate by peeling the cell from the outside in: first a hemisphere word at either
 * end, then a sign, then the numbers with their marks. The numbers are collected as parts before
 * they are judged, because whether a missing mark or a decimal fraction is allowed depends on
 * which part is the last. The checked parts are summed as a magnitude and the sign is applied at
 * the end. For output, the text form goes through the same rounding that callers can use for the
 * number.
 */
#include "exchange/coordinatereader.h"

#include <QList>

#include <charconv>
#include <cmath>
#include <string>

namespace verdanta::exchange {
namespace {

enum class Unit { Degree, Minute, Second, None };

// Look-alikes count as well: besides the degree sign, the masculine ordinal and the ring above.
bool isDegreeMark(QChar c) { return c == u'°' || c == u'º' || c == u'˚'; }
bool isMinuteMark(QChar c) { return c == u'\'' || c == u'’' || c == u'′' || c == u'‘' || c == u'`'; }
bool isSecondMark(QChar c) { return c == u'"' || c == u'″' || c == u'”' || c == u'“'; }
// Only ASCII digits, because QChar::isDigit also accepts digits of other scripts, which from_chars
// cannot read.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A hemisphere word at the start or the end of the text: +1 north or east, -1 south or west.
struct Hemisphere
{
    // 0 means no hemisphere word was found; `axis` then says nothing.
    int sign = 0;
    Axis axis = Axis::Latitude;
};

// The hemisphere words, the longest first so that "с.ш." is taken whole and not as "с".
struct HemisphereWord
{
    const char16_t *text;
    int sign;
    Axis axis;
};
constexpr HemisphereWord HemisphereWords[] = {
    {u"с.ш.", 1, Axis::Latitude},  {u"ю.ш.", -1, Axis::Latitude}, {u"в.д.", 1, Axis::Longitude},
    {u"з.д.", -1, Axis::Longitude}, {u"с. ш.", 1, Axis::Latitude}, {u"ю. ш.", -1, Axis::Latitude},
    {u"в. д.", 1, Axis::Longitude}, {u"з. д.", -1, Axis::Longitude}, {u"сш", 1, Axis::Latitude},
    {u"юш", -1, Axis::Latitude},   {u"вд", 1, Axis::Longitude},   {u"зд", -1, Axis::Longitude},
    {u"N", 1, Axis::Latitude},     {u"S", -1, Axis::Latitude},    {u"E", 1, Axis::Longitude},
    {u"W", -1, Axis::Longitude},   {u"С", 1, Axis::Latitude},     {u"Ю", -1, Axis::Latitude},
    {u"В", 1, Axis::Longitude},    {u"З", -1, Axis::Longitude},
};

// Takes a hemisphere word off the start or the end of `text`; false when both ends have one.
bool takeHemisphere(QString &text, Hemisphere *found)
{
    int count = 0;
    for (int end = 0; end < 2; ++end) {
        for (const HemisphereWord &w : HemisphereWords) {
            const QString word = QString::fromUtf16(w.text);
            const bool atEnd = end == 1;
            if (atEnd ? text.endsWith(word, Qt::CaseInsensitive) : text.startsWith(word, Qt::CaseInsensitive)) {
                // A letter glued to another letter is part of a word, not a hemisphere.
                const qsizetype next = atEnd ? text.size() - word.size() - 1 : word.size();
                // Skips the С of "север", for instance. When the word is the whole text there is
                // no neighbour, and `next` falls outside the range.
                if (next >= 0 && next < text.size() && text[next].isLetter())
                    continue;
                text = atEnd ? text.left(text.size() - word.size()) : text.mid(word.size());
                text = text.trimmed();
                found->sign = w.sign;
                found->axis = w.axis;
                ++count;
                break;
            }
        }
    }
    return count <= 1;
}

// from_chars ignores the locale and needs a point, so the caller turns commas into points first. A
// number too large for a double, or one not used up to its last character, is refused.
bool toDouble(const QString &digits, double *value)
{
    const std::string ascii = digits.toStdString();
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), *value);
    return ec == std::errc() && end == ascii.data() + ascii.size();
}

} // namespace

// *degrees is written only on success, so a caller's value survives a failed read. `problem` may
// be null.
bool readDegrees(QStringView cell, Axis axis, double *degrees, QString *problem)
{
    const auto fail = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return false;
    };
    QString text = cell.toString().trimmed();
    if (text.isEmpty())
        return fail(QStringLiteral("координата не указана"));

    Hemisphere hemisphere;
    if (!takeHemisphere(text, &hemisphere))
        return fail(QStringLiteral("полушарие указано дважды"));
    if (hemisphere.sign != 0 && hemisphere.axis != axis)
        return fail(axis == Axis::Latitude ? QStringLiteral("у широты указана буква долготы")
                                           : QStringLiteral("у долготы указана буква широты"));
    int sign = 1;
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'−' || text[0] == u'+')) {
        sign = text[0] == u'+' ? 1 : -1;
        text = text.mid(1).trimmed();
    }
    // A minus beside S could mean the same thing twice or a double negation, so the pair is
    // refused; a plus sign beside a letter is harmless and accepted.
    if (hemisphere.sign != 0 && sign < 0)
        return fail(QStringLiteral("знак минус вместе с буквой полушария"));
    if (hemisphere.sign != 0)
        sign = hemisphere.sign;

    // The parts: a number and the mark after it. Two apostrophes stand for the seconds' mark.
    struct Part
    {
        double value;
        // Set as soon as a separator is typed, even with no digit after it, so "54.°24'" is
        // refused like "54.5°24'".
        bool decimals;
        Unit unit;
    };
    QList<Part> parts;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text[i] == u' ')
            ++i;
        if (i >= n)
            break;
        QString digits;
        bool decimals = false;
        while (i < n && (isDigit(text[i]) || text[i] == u'.' || text[i] == u',')) {
            if (text[i] != u'.' && text[i] != u',') {
                digits += text[i];
            } else {
                if (decimals)
                    return fail(QStringLiteral("два десятичных разделителя"));
                decimals = true;
                digits += u'.';
            }
            ++i;
        }
        if (digits.isEmpty() || digits == QLatin1String("."))
            return fail(QStringLiteral("не читается как координата"));
        double value = 0;
        if (!toDouble(digits.endsWith(u'.') ? digits + u'0' : digits, &value))
            return fail(QStringLiteral("не читается как координата"));
        while (i < n && text[i] == u' ')
            ++i;
        Unit unit = Unit::None;
        if (i < n && isDegreeMark(text[i])) {
            unit = Unit::Degree;
            ++i;
        } else if (i + 1 < n && isMinuteMark(text[i]) && isMinuteMark(text[i + 1])) {
            // Must be tested before the single mark: otherwise 35'' would become 35 minutes
            // followed by a mark without a number.
            unit = Unit::Second;
            i += 2;
        } else if (i < n && isMinuteMark(text[i])) {
            unit = Unit::Minute;
            ++i;
        } else if (i < n && isSecondMark(text[i])) {
            unit = Unit::Second;
            ++i;
        } else if (i < n) {
            // Marks are the only thing allowed between numbers, so "54 24 35" is refused rather
            // than guessed at.
            return fail(QStringLiteral("не читается как координата"));
        }
        parts.append({value, decimals, unit});
    }
    if (parts.isEmpty() || parts.size() > 3)
        return fail(QStringLiteral("не читается как координата"));

    // The parts are degrees, minutes and seconds in this order, none left out. Only the last may
    // lack its mark (54°24'35 lacks the closing one); a single bare number is degrees.
    Unit expected = Unit::Degree;
    double value = 0;
    for (qsizetype p = 0; p < parts.size(); ++p) {
        Part &part = parts[p];
        // In "54°24" the 24 takes the unit that is due next and counts as minutes.
        if (part.unit == Unit::None && p + 1 == parts.size())
            part.unit = expected;
        if (part.unit != expected)
            return fail(QStringLiteral("градусы, минуты и секунды не по порядку"));
        if (p + 1 < parts.size() && part.decimals)
            return fail(QStringLiteral("дробная часть допустима только у последнего числа"));
        if (part.unit != Unit::Degree && part.value >= 60)
            return fail(part.unit == Unit::Minute ? QStringLiteral("минут 60 или больше")
                                                  : QStringLiteral("секунд 60 или больше"));
        // For 54°24'35" this adds 54, 24/60 = 0.4 and 35/3600 = 0.0097222, giving 54.4097222.
        value += part.value / (part.unit == Unit::Degree ? 1 : part.unit == Unit::Minute ? 60 : 3600);
        expected = part.unit == Unit::Degree ? Unit::Minute : part.unit == Unit::Minute ? Unit::Second : Unit::None;
    }
    // The value has no sign yet, so one comparison serves both hemispheres. The limit itself is
    // allowed: 90° passes, 90°0'1" does not.
    const double limit = axis == Axis::Latitude ? 90 : 180;
    if (value > limit)
        return fail(axis == Axis::Latitude ? QStringLiteral("широта больше 90°") : QStringLiteral("долгота больше 180°"));
    *degrees = value == 0 ? 0.0 : sign * value;
    if (problem)
        problem->clear();
    return true;
}

// Blanks, hyphens and underscores are ignored, but the rest must match as a whole: "wgs_84" is
// accepted, "WGS 84 / UTM" is not.
bool isWgs84(QStringView system)
{
    QString s = system.toString().trimmed().toUpper();
    if (s.isEmpty())
        return true;
    s.remove(u' ').remove(u'-').remove(u'_');
    return s == QLatin1String("WGS84") || s == QLatin1String("EPSG:4326");
}

double roundDegrees(double degrees)
{
    const double r = std::round(degrees * 1e7) / 1e7;
    // A tiny negative value such as -0.00000001 rounds to minus zero, which equals 0 and is
    // replaced by plain zero here.
    return r == 0 ? 0.0 : r;
}

QString degreesText(double degrees)
{
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, roundDegrees(degrees), std::chars_format::fixed, 7);
    QString text = QString::fromLatin1(buf, int(result.ptr - buf));
    // The point stops this loop, so zeros of the whole part survive: "90.0000000" becomes "90."
    // and then "90", not "9".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

} // namespace verdanta::exchange
