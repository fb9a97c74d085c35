/*
 * Turns the text naming a collection into its parts: a file path for SQLite, or host, port, user,
 * password, database and driver options for PostgreSQL. A PostgreSQL address is split by hand into
 * authority, database path and query, and the query items are applied last, over what the first
 * two gave. Beside the parts used for connecting, a display text is gathered from the pieces
 * without the password. The result is built in a local object and copied out only on success.
 */
#include "collection/collectionaddress.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cctype>

namespace verdanta::collection {

// On failure `*address` keeps its former value and `*error` holds the message; on success `*error`
// is not touched.
bool CollectionAddress::parse(const QString &text, CollectionAddress *address, QString *error)
{
    CollectionAddress a;
    // Text with neither prefix is taken as a file path, whatever else it looks like.
    const bool postgres = text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
                          || text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
    if (!postgres) {
        if (text.trimmed().isEmpty()) {
            *error = QStringLiteral("не указана коллекция (файл или адрес postgresql://)");
            return false;
        }
        a.m_engine = Engine::SQLite;
        // Made absolute at once, so a later change of working directory does not move the
        // collection; the display text keeps the path as it was typed.
        a.m_path = QFileInfo(text).absoluteFilePath();
        a.m_display = QDir::toNativeSeparators(text);
        *address = a;
        return true;
    }
    // Read by hand: QUrl refuses a host that is a percent-encoded socket folder. The authority
    // ends at the first "/", "?" or "#"; such a sign inside a password must be percent-encoded,
    // and an "@" after the authority says it was not. Nothing of such an address is shown: the
    // password may be anywhere in it.
    const QStringView whole = QStringView(text).mid(text.indexOf(QLatin1String("://")) + 3);
    qsizetype authorityEnd = whole.size();
    for (QChar sign : {u'/', u'?', u'#'})
        if (const qsizetype i = whole.indexOf(sign); i >= 0 && i < authorityEnd)
            authorityEnd = i;
    // In `ann:p/w@srv/db` the authority ends at the "/" after `p`, and the "@" left behind it
    // gives the unencoded password away. The same test means an "@" in the database name or the
    // query must be written %40.
    if (whole.mid(authorityEnd).contains(u'@') || whole.contains(u'#')) {
        *error = QStringLiteral("адрес коллекции PostgreSQL не читается: знаки «/», «?» и «#» в имени "
                                "пользователя или пароле записываются как %2F, %3F и %23");
        return false;
    }
    bool encodingOk = true;
    const auto decode = [&encodingOk](QStringView part) {
        // fromPercentEncoding reports no error for a broken sequence, so it is looked for here:
        // `%4` at the end of a part clears the flag, `%40` passes.
        for (qsizetype i = part.indexOf(u'%'); i >= 0; i = part.indexOf(u'%', i + 1))
            if (i + 2 >= part.size() || !isxdigit(part[i + 1].toLatin1()) || !isxdigit(part[i + 2].toLatin1()))
                encodingOk = false;
        return QUrl::fromPercentEncoding(part.toUtf8());
    };
    QStringView rest = whole;
    QStringView query;
    // The query is cut off before the "/" is looked for; otherwise the slash in
    // `?host=/run/postgresql` could be taken for the start of the database name.
    if (const qsizetype q = rest.indexOf(u'?'); q >= 0) {
        query = rest.mid(q + 1);
        rest = rest.left(q);
    }
    const qsizetype slash = rest.indexOf(u'/');
    const QStringView authority = slash >= 0 ? rest.left(slash) : rest;
    a.m_engine = Engine::PostgreSQL;
    a.m_database = slash >= 0 ? decode(rest.mid(slash + 1)) : QString();
    // The last "@" ends the user part and the first ":" in it ends the name, so `ann:p@s:s@srv`
    // gives user `ann` and password `p@s:s`. Without an "@" the index is -1 and the whole
    // authority is host and port.
    const qsizetype at = authority.lastIndexOf(u'@');
    QStringView hostPort = authority.mid(at + 1);
    QString shownAuthority;
    if (at >= 0) {
        const QStringView userInfo = authority.left(at);
        const qsizetype colon = userInfo.indexOf(u':');
        a.m_user = decode(colon >= 0 ? userInfo.left(colon) : userInfo);
        if (colon >= 0)
            a.m_password = decode(userInfo.mid(colon + 1));
        shownAuthority = (colon >= 0 ? userInfo.left(colon) : userInfo).toString() + u'@';
    }
    if (!encodingOk) {
        *error = QStringLiteral("адрес коллекции PostgreSQL не читается: после «%» должны стоять две "
                                "шестнадцатеричные цифры (%2F, %40, ...)");
        return false;
    }
    // Taken before the port and the brackets are stripped below, so the display text keeps both.
    shownAuthority += hostPort.toString();
    const qsizetype closing = hostPort.lastIndexOf(u']');
    const qsizetype colon = hostPort.lastIndexOf(u':');
    // A colon counts as the port's only after the closing bracket of an IPv6 host: `[::1]:5433`
    // has port 5433, while `[::1]` has none and the port stays -1. With neither sign both indexes
    // are -1 and the test fails.
    if (colon > closing) {
        bool ok = false;
        a.m_port = hostPort.mid(colon + 1).toInt(&ok);
        if (!ok || a.m_port <= 0 || a.m_port > 65535) {
            *error = QStringLiteral("в адресе коллекции PostgreSQL порт не число от 1 до 65535");
            return false;
        }
        hostPort = hostPort.left(colon);
    }
    if (hostPort.startsWith(u'[') && hostPort.endsWith(u']'))
        hostPort = hostPort.mid(1, hostPort.size() - 2);
    a.m_host = decode(hostPort);
    QStringList options;
    const QUrlQuery items(query.toString());
    QStringList shownItems;
    // An item replaces what the authority or the path gave, and of repeated items the last one
    // wins. Keys not named below go on to the driver as options, `sslpassword` among them, though
    // it is left out of the display.
    for (const auto &[key, value] : items.queryItems(QUrl::FullyDecoded)) {
        // Secrets never go into what is shown or remembered.
        if (key != QLatin1String("password") && key != QLatin1String("sslpassword"))
            shownItems << key + u'=' + value;
        if (key == QLatin1String("host"))
            a.m_host = value;
        else if (key == QLatin1String("port"))
            a.m_port = value.toInt();
        else if (key == QLatin1String("user"))
            a.m_user = value;
        else if (key == QLatin1String("dbname"))
            a.m_database = value;
        else if (key == QLatin1String("password"))
            a.m_password = value;
        else if (key.isEmpty() || !std::all_of(key.cbegin(), key.cend(), [](QChar c) {
                     // The key is written into the options without quotes, so only a-z and "_" are
                     // let through: `sslmode` passes, `SSLMode` is refused.
                     return (c >= u'a' && c <= u'z') || c == u'_';
                 })) {
            *error = QStringLiteral("в адресе коллекции PostgreSQL неизвестный параметр «%1»").arg(key.left(40));
            return false;
        } else if (value.contains(u';')) {
            // The driver takes ";" between its options; the value itself is not shown.
            *error = QStringLiteral("в адресе коллекции PostgreSQL значение параметра %1 содержит «;»").arg(key);
            return false;
        } else {
            // Quoted as the client library reads it, so that a blank or a quote stays inside.
            QString quoted = value;
            // Backslashes are doubled first: `a'b` becomes `a\'b`. In the other order the
            // backslash added before the quote would itself be doubled, and the quote would end
            // the value early.
            quoted.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
            options << key + QLatin1String("='") + quoted + u'\'';
        }
    }
    // CollectionDatabase::openPostgreSQL searches this text for `key=` to decide which of its own
    // defaults to add, so `connect_timeout='5'` here keeps its default out.
    a.m_options = options.join(u';');
    if (a.m_database.isEmpty()) {
        *error = QStringLiteral("в адресе коллекции PostgreSQL не указана база данных "
                                "(postgresql://пользователь@сервер/база)");
        return false;
    }
    a.m_display = text.left(text.indexOf(QLatin1String("://")) + 3) + shownAuthority + u'/'
                  + (slash >= 0 ? rest.mid(slash + 1).toString() : QString())
                  + (shownItems.isEmpty() ? QString() : u'?' + shownItems.join(u'&'));
    *address = a;
    return true;
}

} // namespace verdanta::collection
