/*
 * Runs BEGIN, COMMIT and ROLLBACK as plain queries, with m_open deciding whether the destructor
 * still has a rollback to do.
 */
#include "WriteTransaction.h"

#include <QSqlQuery>

namespace history {

WriteTransaction::WriteTransaction(const QSqlDatabase& db)
    : m_db(db)
{
    m_open = run(QStringLiteral("BEGIN IMMEDIATE"));
}

WriteTransaction::~WriteTransaction()
{
    if (m_open)
        run(QStringLiteral("ROLLBACK"));
}

bool WriteTransaction::commit()
{
    if (!m_open || !run(QStringLiteral("COMMIT")))
        return false;
    // A failed COMMIT leaves this true, so the destructor still rolls back.
    m_open = false;
    return true;
}

bool WriteTransaction::run(const QString& statement)
{
    QSqlQuery query(m_db);
    if (query.exec(statement))
        return true;
    m_error = query.lastError();
    return false;
}

} // namespace history
