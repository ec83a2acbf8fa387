/*
 * Prepares one SQL statement, binds values to it, steps it and reads the row through SQLite's C
 * API. Callers check prepared(), bind, step and read, then reset() before the next round.
 * Parameters count from 1, columns from 0.
 */
#include "SqliteStatement.h"

#include <sqlite3.h>

namespace history {

// m_statement is declared before m_prepared, so its null initializer runs before the prepare fills
// it.
SqliteStatement::SqliteStatement(sqlite3* connection, const char* statement)
    : m_prepared(connection ? sqlite3_prepare_v2(connection, statement, -1, &m_statement, nullptr) : SQLITE_MISUSE)
{
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::bind(int column, const QByteArray& text)
{
    sqlite3_bind_text(m_statement, column, text.constData(), int(text.size()), SQLITE_STATIC);
}

void SqliteStatement::bindBlob(int column, const QByteArray& bytes)
{
    sqlite3_bind_blob64(m_statement, column, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_STATIC);
}

void SqliteStatement::bind(int column, qint64 number)
{
    sqlite3_bind_int64(m_statement, column, number);
}

void SqliteStatement::bind(int column, const std::optional<qint64>& number)
{
    if (number)
        bind(column, *number);
    else
        sqlite3_bind_null(m_statement, column);
}

int SqliteStatement::step()
{
    return sqlite3_step(m_statement);
}

qint64 SqliteStatement::column(int index) const
{
    return sqlite3_column_int64(m_statement, index);
}

QString SqliteStatement::text(int index) const
{
    // Fetched before the byte count: this call may convert the value to UTF-8, which changes its
    // length.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, index));
}

QByteArrayView SqliteStatement::blob(int index) const
{
    const void* bytes = sqlite3_column_blob(m_statement, index);
    return {static_cast<const char*>(bytes), sqlite3_column_bytes(m_statement, index)};
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
    // sqlite3_reset keeps bound values; once cleared, a parameter not bound again is NULL.
    sqlite3_clear_bindings(m_statement);
}

} // namespace history
