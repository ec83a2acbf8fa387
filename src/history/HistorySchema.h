#pragma once

#include <QSqlDatabase>
#include <QSqlError>

namespace history {

// The format this program writes; a file of an earlier one is brought forward to it in place.
int SchemaVersion();

// How a database file stands once its format has been looked at.
struct SchemaState
{
    enum class Kind { Ready, NotOurs, LaterFormat, Failed };
    Kind kind = Kind::Failed;
    int version = 0; // the file's own, for a later format
    QSqlError error; // for a failure
};

// Makes a new file's tables, or brings one of an earlier format forward step by step, each step in a write
// transaction of its own that looks at the format again once it holds the lock: a file another program is making
// or upgrading meanwhile is taken as that program leaves it. A later format, or a file that is not ours, is left
// as it is.
SchemaState PrepareSchema(QSqlDatabase& db);

} // namespace history
