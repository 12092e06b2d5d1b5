/*
 * Wraps a unit of work in a transaction that commits only when the work succeeds, and repeats one
 * that failed on a retryable conflict a bounded number of times.
 */
#include "data/transaction.h"

#include <QSqlError>

#include "common/money.h"
#include "data/connection.h"

bool inTransaction(QSqlDatabase db, const std::function<bool(QString *error)> &work, QString *error) {
  QString failure;
  bool ok = db.transaction();
  if (!ok) failure = serverText(db.lastError());
  if (ok) {
    try {
      ok = work(&failure);
    } catch (const MoneyOverflow &e) {
      // an amount beyond the limit met halfway: nothing of the command is kept
      failure = e.message();
      ok = false;
    }
    if (ok && !db.commit()) {
      failure = serverText(db.lastError());
      ok = false;
    }
    if (!ok) db.rollback();
  }
  // The work may fail without writing a message, and then the connection's last error is reported
  // instead.
  if (!ok && error) *error = failure.isEmpty() ? serverText(db.lastError()) : failure;
  return ok;
}

bool inTransaction(const std::function<bool(QString *error)> &work, QString *error) {
  return inTransaction(programDatabase(), work, error);
}

bool inRetriedTransaction(QSqlDatabase db, const std::function<bool(QString *error)> &work, QString *error,
                          int attempts) {
  QString failure;
  for (int attempt = 1;; ++attempt) {
    failure.clear();
    // Each attempt is a whole new transaction, so an attempt that was rolled back leaves nothing
    // behind for the next one.
    if (inTransaction(db, work, &failure)) return true;
    if (attempt >= attempts || !isRetryableConflict(failure)) break;
  }
  if (error) *error = failure;
  return false;
}
