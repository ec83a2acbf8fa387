#pragma once

#include <QSqlDatabase>
#include <QSqlError>

namespace history {

// A write transaction that takes the database's write lock as it begins (BEGIN IMMEDIATE): another program's write
// meanwhile is waited for there, never found afterwards as a stale read that SQLite refuses to write on. Rolled
// back unless committed; its begin and its commit are checked.
class WriteTransaction
{
public:
    explicit WriteTransaction(const QSqlDatabase& db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    bool begun() const { return m_open; }
    bool commit();
    // Why the begin or the commit failed.
    const QSqlError& error() const { return m_error; }

private:
    bool run(const QString& statement);

    QSqlDatabase m_db;
    bool m_open = false;
    QSqlError m_error;
};

} // namespace history
