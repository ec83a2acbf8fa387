#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace history {

// One statement on SQLite's own connection, for the writes that run thousands of times in one transaction: Qt's
// binding of each value costs more than the statement itself. Bound texts must outlive the step they are for.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3* connection, const char* statement);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // SQLite's code for preparing it: SQLITE_OK where it can be run.
    int prepared() const { return m_prepared; }
    void bind(int column, const QByteArray& text);
    void bindBlob(int column, const QByteArray& bytes);
    void bind(int column, qint64 number);
    void bind(int column, const std::optional<qint64>& number);
    // Runs it once: SQLITE_ROW with a row to read, SQLITE_DONE at the end, else the error's code.
    int step();
    qint64 column(int index) const;
    QString text(int index) const;
    // The column's bytes, valid until the next step or reset.
    QByteArrayView blob(int index) const;
    // Ready to be bound and run again.
    void reset();

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_prepared;
};

} // namespace history
