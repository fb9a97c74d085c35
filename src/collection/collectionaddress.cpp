#include "collection/collectionaddress.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace verdanta::collection {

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
        a.m_path = QFileInfo(text).absoluteFilePath();
        a.m_display = QDir::toNativeSeparators(text);
        *address = a;
        return true;
    }
    const QUrl url(text, QUrl::StrictMode);
    // The text may hold a password: the message repeats nothing of it.
    if (!url.isValid()) {
        *error = QStringLiteral("адрес коллекции PostgreSQL не читается (ожидается "
                                "postgresql://пользователь@сервер:порт/база)");
        return false;
    }
    a.m_engine = Engine::PostgreSQL;
    a.m_host = url.host(QUrl::FullyDecoded);
    a.m_port = url.port(-1);
    a.m_user = url.userName(QUrl::FullyDecoded);
    a.m_password = url.password(QUrl::FullyDecoded);
    a.m_database = url.path(QUrl::FullyDecoded).mid(1);
    // QUrl lower-cases and refuses a host that is a socket folder; the raw authority keeps it.
    const QString authority = url.authority(QUrl::FullyEncoded);
    const qsizetype at = authority.lastIndexOf(u'@');
    QString rawHost = authority.mid(at + 1);
    if (rawHost.startsWith(QLatin1String("%2F"), Qt::CaseInsensitive)) {
        const qsizetype colon = rawHost.lastIndexOf(u':');
        if (colon > 0)
            rawHost.truncate(colon);
        a.m_host = QUrl::fromPercentEncoding(rawHost.toUtf8());
    }
    QStringList options;
    const QUrlQuery query(url);
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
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
    if (a.m_database.isEmpty()) {
        *error = QStringLiteral("в адресе коллекции PostgreSQL не указана база данных "
                                "(postgresql://пользователь@сервер/база)");
        return false;
    }
    QUrl shown = url;
    shown.setPassword(QString());
    QUrlQuery shownQuery(query);
    shownQuery.removeAllQueryItems(QStringLiteral("password"));
    shown.setQuery(shownQuery);
    a.m_display = shown.toString(QUrl::RemovePassword);
    *address = a;
    return true;
}

} // namespace verdanta::collection
