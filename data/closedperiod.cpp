/*
 * Guards money writes against the closed period, the date kept in parametros up to which the books
 * are closed. The read function loads that date, and refusal() turns it into a message for any
 * date on or before it. mayWriteDated() combines the two for a list of dates. change() checks the
 * logged-in user's level first, then locks the parameters row, writes the new date and its audit
 * row in one transaction.
 */
#include "data/closedperiod.h"

#include <QSqlQuery>

#include "data/audit.h"
#include "data/session.h"
#include "data/transaction.h"

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

QString dateText(const QDate &date) { return date.isValid() ? date.toString(kDateFormat) : QStringLiteral("-"); }

// The query either returns no row or a value that storedDate maps to an invalid date (NULL, a zero
// date). Both leave no period closed. It returns false only when the statement itself fails.
bool readUntil(QSqlQuery &q, const QString &sql, QDate *until, QString *error) {
  if (!execBound(q, sql, {}, error)) return false;
  *until = q.next() ? storedDate(q.value(0)) : QDate();
  return true;
}

// The logged-in user's level in the parameters right, matched exactly as stored (the server's
// comparison ignores case and accents).
bool parametersLevel(QSqlDatabase db, QString *level, QString *error) {
  // Cleared first so that a session with no user leaves the level empty, which never equals
  // kLevel, and change() then refuses.
  level->clear();
  const QString user = Session::instance().user();
  if (user.isEmpty()) return true;
  QSqlQuery q(db);
  if (!execBound(q, QStringLiteral("SELECT nome, parametros FROM usuarios WHERE nome = ?"), {user}, error))
    return false;
  // The WHERE clause can also match other spellings of the name. Only the row spelled exactly like
  // the user sets the level, and a later exact match overwrites an earlier one.
  while (q.next())
    if (q.value(0).toString() == user) *level = q.value(1).toString();
  return true;
}

}  // namespace

bool ClosedPeriod::read(QSqlDatabase db, ClosedPeriod *period, QString *error) {
  QSqlQuery q(db);
  QDate until;
  if (!readUntil(q, QStringLiteral("SELECT periodo_fechado FROM parametros LIMIT 1"), &until, error)) return false;
  *period = ClosedPeriod(until);
  return true;
}

QString ClosedPeriod::refusal(const QDate &date) const {
  // With the period closed until 31/03, a date of 31/03 is refused and 01/04 gets an empty text.
  if (!until_.isValid() || !date.isValid() || date > until_) return {};
  return QStringLiteral("Período fechado até ") + until_.toString(kDateFormat);
}

bool ClosedPeriod::change(QSqlDatabase db, const QDate &until, QString *error) {
  QString level;
  if (!parametersLevel(db, &level, error)) return false;
  if (level != kLevel) {
    *error = kNoRight;
    return false;
  }
  return inRetriedTransaction(
      db,
      [&](QString *failure) {
        QSqlQuery q(db);
        QDate before;
        // FOR UPDATE holds the row until commit, so a second workstation waits here. It then reads
        // the date the first one committed, so its audit row's "antes" is correct.
        if (!readUntil(q, QStringLiteral("SELECT periodo_fechado FROM parametros LIMIT 1 FOR UPDATE"), &before,
                       failure))
          return false;
        // Equal dates, including both invalid, end the transaction with no update and no audit
        // row.
        if (before == until) return true;
        if (!execBound(db, QStringLiteral("UPDATE parametros SET periodo_fechado = ?"),
                       {until.isValid() ? QVariant(until) : QVariant(QMetaType(QMetaType::QDate))}, failure))
          return false;
        // Before 31/01: a new date of 28/02 counts as closing, while 15/01 or an invalid date
        // counts as reopening. Any valid date counts as closing when nothing was closed before.
        const bool closing = until.isValid() && (!before.isValid() || until > before);
        const QString history = (closing ? QStringLiteral("Fechar Período até ") + dateText(until)
                                         : QStringLiteral("Reabrir Período: fechado até ") + dateText(until)) +
                                QStringLiteral(" (antes: ") + dateText(before) + QStringLiteral(")");
        return Audit::write({.operacao = u'A', .rotina = kRoutine, .historico = history}, failure, db);
      },
      error);
}

bool mayWriteDated(QSqlDatabase db, const QList<QDate> &dates, QString *error) {
  bool dated = false;
  for (const QDate &date : dates) dated = dated || date.isValid();
  // When no date is valid, the parameters are never read.
  if (!dated) return true;
  ClosedPeriod period;
  if (!ClosedPeriod::read(db, &period, error)) return false;
  // The first closed date in list order gives the refusal.
  for (const QDate &date : dates) {
    const QString refusal = period.refusal(date);
    if (!refusal.isEmpty()) {
      *error = refusal;
      return false;
    }
  }
  return true;
}
