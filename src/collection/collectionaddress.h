#pragma once

#include <QString>

namespace verdanta::collection {

// Where a collection lives: a SQLite file named by its path, or a PostgreSQL database named by
// a "postgresql://user@host:port/db" address (a Unix socket folder as "?host=/run/postgresql" or
// as a host beginning with "%2F"). A password in the address is used but never shown: the
// usual places are PGPASSWORD and ~/.pgpass, which the PostgreSQL client library reads itself.
class CollectionAddress
{
public:
    enum class Engine { SQLite, PostgreSQL };

    // False, with the message, for an address that starts like a PostgreSQL one but cannot be
    // read.
    static bool parse(const QString &text, CollectionAddress *address, QString *error);

    Engine engine() const { return m_engine; }
    bool isPostgreSQL() const { return m_engine == Engine::PostgreSQL; }
    // The SQLite file (absolute path).
    QString path() const { return m_path; }
    QString host() const { return m_host; }
    int port() const { return m_port; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString database() const { return m_database; }
    // The driver's connect options (sslmode, connect_timeout, ...), ";"-separated.
    QString options() const { return m_options; }
    // The address as messages and settings show it: the path, or the address without password.
    QString displayText() const { return m_display; }

private:
    Engine m_engine = Engine::SQLite;
    QString m_path, m_host, m_user, m_password, m_database, m_options, m_display;
    int m_port = -1;
};

} // namespace verdanta::collection
