#include "store/commatext.h"

namespace verdanta {
namespace {

inline bool isControlOrBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

} // namespace

bool commaItemNeedsQuotes(QStringView item)
{
    for (QChar c : item)
        if (isControlOrBlank(c) || c == u'"' || c == u',')
            return true;
    return false;
}

void appendCommaText(QString &out, const QStringList &items)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += u',';
        const QString &item = items[i];
        if (commaItemNeedsQuotes(item)) {
            out += u'"';
            qsizetype from = 0;
            for (qsizetype q = item.indexOf(u'"'); q >= 0; q = item.indexOf(u'"', from)) {
                out += QStringView(item).mid(from, q + 1 - from);
                out += u'"';
                from = q + 1;
            }
            out += QStringView(item).mid(from);
            out += u'"';
        } else {
            out += item;
        }
    }
}

QString joinCommaText(const QStringList &items)
{
    QString out;
    appendCommaText(out, items);
    return out;
}

QStringList splitCommaText(QStringView text, int capacity)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text = text.left(nul);

    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    auto add = [&](QString item) {
        if (items.size() >= capacity)
            return;
        items.append(item.isEmpty() ? QStringLiteral(" ") : std::move(item));
    };
    auto skipBlanks = [&] {
        while (p < n && isControlOrBlank(text[p]))
            ++p;
    };

    skipBlanks();
    while (p < n) {
        QString item;
        if (text[p] == u'"') {
            ++p;
            bool closed = false;
            while (p < n) {
                const qsizetype q = text.indexOf(u'"', p);
                if (q < 0) {
                    item += text.mid(p);
                    p = n;
                    break;
                }
                item += text.mid(p, q - p);
                if (q + 1 < n && text[q + 1] == u'"') {
                    item += u'"';
                    p = q + 2;
                    continue;
                }
                p = q + 1;
                closed = true;
                break;
            }
            if (!closed)
                item.chop(1);
        } else {
            const qsizetype start = p;
            while (p < n && text[p] != u',' && !isControlOrBlank(text[p]))
                ++p;
            item = text.mid(start, p - start).toString();
        }
        add(std::move(item));
        skipBlanks();
        if (p < n && text[p] == u',') {
            if (p == n - 1)
                add(QString());
            ++p;
            skipBlanks();
        }
    }
    return items;
}

} // namespace verdanta
