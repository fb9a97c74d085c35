/*
 * Turns the text naming a collection into either a SQLite path or the separate parts of a
 * PostgreSQL connection, plus a form for display. The PostgreSQL branch cuts the text at its
 * separators first and percent-decodes the pieces afterwards, then lets query items override what
 * the address gave. Results are built in a local object and copied out at the end, so a failed
 * parse leaves the caller's address unchanged.
 */
#include "collection/collectionaddress.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace verdanta::collection {

// Both pointers must be valid: address is assigned on success and error on failure. Text without
// one of the two PostgreSQL prefixes is a file path unless it is blank.
bool CollectionAddress::parse(const QString &text, CollectionAddress *address, QString *error)
{
    CollectionAddress a;
    const bool postgres = text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
                          || text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
    if (!postgres) {
        if (text.trimmed().isEmpty()) {
            *error = QStringLiteral("не указана коллекция (файл или адрес postgresql://)");
            return false;
        }
        a.m_engine = Engine::SQLite;
        // The path is made absolute now, so a later change of the working directory does not move
        // the collection; the display text keeps the form the user typed.
        a.m_path = QFileInfo(text).absoluteFilePath();
        a.m_display = QDir::toNativeSeparators(text);
        *address = a;
        return true;
    }
    // Read by hand: QUrl refuses a host that is a percent-encoded socket folder.
    const auto decode = [](QStringView part) { return QUrl::fromPercentEncoding(part.toUtf8()); };
    QStringView rest = QStringView(text).mid(text.indexOf(QLatin1String("://")) + 3);
    QStringView query;
    if (const qsizetype q = rest.indexOf(u'?'); q >= 0) {
        query = rest.mid(q + 1);
        rest = rest.left(q);
    }
    const qsizetype slash = rest.indexOf(u'/');
    const QStringView authority = slash >= 0 ? rest.left(slash) : rest;
    a.m_engine = Engine::PostgreSQL;
    a.m_database = slash >= 0 ? decode(rest.mid(slash + 1)) : QString();
    // The last @ ends the user part, so an unencoded @ in a password stays in the password.
    // Without one, at is -1 and mid(0) keeps the whole authority.
    const qsizetype at = authority.lastIndexOf(u'@');
    QStringView hostPort = authority.mid(at + 1);
    QString shownAuthority;
    if (at >= 0) {
        const QStringView userInfo = authority.left(at);
        // The first colon splits user from password: "u:p:q" gives user "u" and password "p:q".
        const qsizetype colon = userInfo.indexOf(u':');
        a.m_user = decode(colon >= 0 ? userInfo.left(colon) : userInfo);
        if (colon >= 0)
            a.m_password = decode(userInfo.mid(colon + 1));
        shownAuthority = (colon >= 0 ? userInfo.left(colon) : userInfo).toString() + u'@';
    }
    shownAuthority += hostPort.toString();
    // A colon counts as the port separator only after a closing bracket. "[::1]:5433" has them at
    // 4 and 5 and yields port 5433; "[::1]" has its last colon at 2 and yields no port.
    const qsizetype closing = hostPort.lastIndexOf(u']');
    const qsizetype colon = hostPort.lastIndexOf(u':');
    if (colon > closing) {
        bool ok = false;
        a.m_port = hostPort.mid(colon + 1).toInt(&ok);
        if (!ok) {
            *error = QStringLiteral("в адресе коллекции PostgreSQL порт не число");
            return false;
        }
        hostPort = hostPort.left(colon);
    }
    if (hostPort.startsWith(u'[') && hostPort.endsWith(u']'))
        hostPort = hostPort.mid(1, hostPort.size() - 2);
    // Decoded only after splitting, so "%2Frun%2Fpostgresql" becomes a socket folder without its
    // slashes ending the host early.
    a.m_host = decode(hostPort);
    QStringList options;
    const QUrlQuery items(query.toString());
    QStringList shownItems;
    for (const auto &[key, value] : items.queryItems(QUrl::FullyDecoded)) {
        // The password item is kept out of the display text, though its value is still used below.
        if (key != QLatin1String("password"))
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
        else
            options << key + u'=' + value;
    }
    a.m_options = options.join(u';');
    // Checked after the query items because dbname may supply the database that the path lacks.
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
