#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "data/connection.h"

// The closed period: the date, kept in `parametros.periodo_fechado`, up to which the books are closed.
// No credit, debit, settlement, payment, cash row or document dated on or before it may be written,
// changed or deleted. Every money command checks its dates here at its entrance, and the server's
// triggers refuse the same rows with the same text, whatever path writes them.
class ClosedPeriod {
 public:
  // No period closed.
  ClosedPeriod() = default;
  explicit ClosedPeriod(const QDate &until) : until_(until) {}

  // The closing date as stored now, read on `db`. False with the server's text when the read fails.
  static bool read(QSqlDatabase db, ClosedPeriod *period, QString *error);

  // The last closed day; invalid when no period is closed.
  QDate until() const { return until_; }
  // "Período fechado até dd/mm/aaaa" when `date` is on or before the closing date; empty for a date
  // after it, for an invalid date (nothing dated) and when no period is closed.
  QString refusal(const QDate &date) const;

  // Closes the books up to `until`, or reopens them (an earlier date; an invalid date reopens them all).
  // Only a user with level "5" in the parameters right (the logged-in user, read afresh) may; the
  // change and its audit row are written in one transaction, the parameters row locked first, so that
  // two workstations changing it at once both leave their audit row. Setting the date it already holds
  // writes nothing.
  static bool change(QSqlDatabase db, const QDate &until, QString *error);

  // The level the parameters right must hold to close or reopen the period.
  static inline const QString kLevel = QStringLiteral("5");
  static inline const QString kNoRight =
      QStringLiteral("Somente usuários com nível 5 em Parâmetros podem fechar ou reabrir o período");
  static inline const QString kRoutine = QStringLiteral("PARAMETROS");

 private:
  QDate until_;
};

// The check at the entrance of a money command: true when none of `dates` is closed (invalid dates are
// skipped); otherwise *error holds the refusal, or the server's text when the closing date could not be
// read.
bool mayWriteDated(QSqlDatabase db, const QList<QDate> &dates, QString *error);
