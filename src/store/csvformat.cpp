#include "store/csvformat.h"

#include <charconv>
#include <cmath>

namespace verdanta {
namespace {

template<typename T>
QString shortest(T value, QChar decimal)
{
    // NaN and the infinities become an empty field.
    if (!std::isfinite(value))
        return QString();
    if (value == 0)
        value = 0; // no "-0"
    // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of
    // room here.
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    QString text = QString::fromLatin1(buf, int(result.ptr - buf));
    if (decimal != u'.')
        text.replace(u'.', decimal);
    return text;
}

// A number in either decimal notation, sign and exponent allowed: "-5", "+0,5", "-1e3". Words
// such as "-inf" are not numbers here.
bool isNumberText(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // This filter comes first because from_chars alone would accept "inf" and "nan".
        if (!((u >= '0' && u <= '9') || u == '.' || u == ',' || u == 'e' || u == 'E' || u == '+' || u == '-'))
            return false;
        bytes += u == ',' ? '.' : char(u);
    }
    // from_chars reads a leading minus but not a leading plus.
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    double value = 0;
    const char *end = bytes.constData() + bytes.size();
    const auto result = std::from_chars(bytes.constData(), end, value);
    // The whole text must be used up: "1.5.2" stops at the second point and is no number, nor is
    // "1e999", which is out of range for a double.
    return !bytes.isEmpty() && result.ec == std::errc() && result.ptr == end;
}

// What a spreadsheet would evaluate: a cell that begins with "=" or "@", or with "+" or "-" and
// more text that makes no number. The cover mark "+" alone, a dash and numbers such as -5 stay
// as they are.
bool looksLikeFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text[0];
    if (first == u'=' || first == u'@')
        return true;
    return (first == u'+' || first == u'-') && text.size() > 1 && !isNumberText(text);
}

} // namespace

CsvFormat CsvFormat::withFormulasGuarded() const
{
    CsvFormat format = *this;
    format.guardFormulas = true;
    return format;
}

QChar CsvFormat::separatorChar() const
{
    switch (separator) {
    case Separator::Tab: return u'\t';
    case Separator::Semicolon: return u';';
    case Separator::Comma: break;
    }
    return u',';
}

QString CsvFormat::field(const QString &given) const
{
    const QString text = guardFormulas && looksLikeFormula(given) ? u'\'' + given : given;
    // Any of the three separators, not only this dialect's: a reader that guesses the separator
    // ("pH; KCl" under commas) then splits every line of the file the same way.
    bool quote = false;
    for (QChar c : text) {
        if (c == u',' || c == u';' || c == u'\t' || c == u'"' || c == u'\n' || c == u'\r') {
            quote = true;
            break;
        }
    }
    if (!quote)
        return text;
    QString out = text;
    out.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

QString CsvFormat::number(double value) const
{
    // The number goes through field() because its decimal mark can equal the separator: 0.5 with a
    // decimal comma and a comma separator is written as "0,5" in quotes.
    return field(shortest(value, decimal == Decimal::Comma ? u',' : u'.'));
}

QString CsvFormat::number(float value) const
{
    return field(shortest(value, decimal == Decimal::Comma ? u',' : u'.'));
}

QString CsvFormat::cell(const QVariant &value) const
{
    switch (value.typeId()) {
    case QMetaType::UnknownType: return QString();
    // Digits and a minus sign hold no separator or quote, so an int can skip field().
    case QMetaType::Int: return QString::number(value.toInt());
    case QMetaType::Double: return number(value.toDouble());
    case QMetaType::Float: return number(value.toFloat());
    default: return field(value.toString());
    }
}

QString CsvFormat::line(const QVariantList &cells) const
{
    QString out;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i)
            out += separatorChar();
        out += cell(cells[i]);
    }
    return out;
}

QString CsvFormat::line(const QStringList &texts) const
{
    // As string variants the texts take the default branch of cell(), so header texts are guarded
    // and quoted like any other text cell.
    return line(QVariantList(texts.cbegin(), texts.cend()));
}

QString CsvFormat::document(const TidyTable &table) const
{
    QString out;
    if (byteOrderMark)
        out += QChar(0xFEFF);
    out += line(table.header) + u'\n';
    // Row lengths are not compared with the header; a shorter row gives a line with fewer fields.
    for (const QVariantList &row : table.rows)
        out += line(row) + u'\n';
    return out;
}

} // namespace verdanta
