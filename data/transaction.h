#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

// Runs `work` inside one transaction on `db`: commits when it returns true, rolls back otherwise, so a
// command is written whole or not at all. *error holds the server's text of whatever failed (or the
// work's own message). An amount beyond the money limit met inside `work` (MoneyOverflow) rolls back too,
// with its message in *error. Nothing is shown.
bool inTransaction(QSqlDatabase db, const std::function<bool(QString *error)> &work, QString *error);
// The same on the program's connection.
bool inTransaction(const std::function<bool(QString *error)> &work, QString *error);

// inTransaction for a command that may meet another workstation's at the same rows: a transaction the
// server rolls back as a deadlock or a cluster conflict is run again, up to `attempts` times in all, and
// then reported. `work` must start from its inputs each time (it runs again from the beginning).
bool inRetriedTransaction(QSqlDatabase db, const std::function<bool(QString *error)> &work, QString *error,
                          int attempts = 4);
