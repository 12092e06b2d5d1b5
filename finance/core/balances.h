#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

#include <array>
#include <functional>

#include "common/money.h"

// The balances of the bank and cash accounts: per account and year an opening balance and twelve monthly
// totals of credits and debits (contascorrente_saldo), per chart account twelve monthly totals (planocontas),
// rebuilt for one month by the monthly processing; the start of a new year; and the balance an account
// statement opens with. Every command that writes runs in one transaction with its audit row.
namespace Balances {

inline const QString kRoutine = QStringLiteral("CONTAS CORRENTE");
inline const QString kProcessingRoutine = QStringLiteral("PROC FINANCEIRO");

// One year of an account (or of a chart account): its opening balance and monthly totals; a missing row
// or NULL column counts as zero.
struct Year {
  bool exists = false;
  Money opening;
  std::array<Money, 12> credits{}, debits{};

  // The balance at the end of month 1..12; 0 gives the opening balance.
  Money balanceAfter(int month) const;
  // From a row holding saldoant, cred1..cred12 and deb1..deb12.
  static Year fromRecord(const QSqlRecord &row);
};

// The row (account, year) of contascorrente_saldo.
bool readYear(QSqlDatabase db, const QString &account, int year, Year *out, QString *error);

// Empty when month and year may be processed; otherwise the message that says why not. The month is checked
// here before it becomes part of a column name.
QString monthError(int month, int year);

// What the processing leaves for one account: the month's credits and debits and its balance at the end of
// the month.
struct AccountMonth {
  QString account;
  QString name;
  Money credits = {}, debits = {}, closing = {};
};

struct Processed {
  QList<AccountMonth> accounts;  // every account of contascorrente, by code
  int chartGroups = 0;           // the month's chart codes found in the ledger (with the chart)
};

// Called with the work done and the work in all, for a gauge.
using Progress = std::function<void(int done, int total)>;

// The monthly processing of `month` of `year`: every account's credits and debits of the month (a side whose
// sum is not above zero is 0), the month of every other row of the year set to 0, a missing year row created;
// with `chart`, every chart account's month set to the totals booked to it and to every account below it.
// One transaction that holds every account's row while it works, so a second run (another workstation, a
// statement being printed) waits and then writes the same totals; a failure leaves every total as it was.
// Writes one audit row.
bool processMonth(QSqlDatabase db, int month, int year, bool chart, Processed *result, QString *error,
                  const Progress &progress = {});

// "Iniciar Exercicio": the row (account, year + 1) replaced by one whose opening balance is the account's
// balance at the end of December of `year` and whose monthly totals are empty; with its audit row.
bool startNextYear(QSqlDatabase db, const QString &account, int year, QString *error);

// The opening balance of a year typed on the accounts screen: written into the row (account, year), the row
// created when missing. Inside the caller's transaction.
bool writeOpening(QSqlDatabase db, const QString &account, int year, Money opening, QString *error);

// The balance of `account` at the start of the day `start`: the opening balance of the start's year, the
// monthly totals before the start's month, and the account's movements of the start's month before that day
// (a side whose sum is not above zero counts 0). An empty account gives the sum over every account.
bool openingBalance(QSqlDatabase db, const QString &account, const QDate &start, Money *opening, QString *error);

}  // namespace Balances
