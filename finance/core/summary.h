#pragma once

#include <QDate>
#include <QList>
#include <QLocale>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>

#include "common/money.h"

// The management summary: what is still to be received and to be paid (overdue, due today, due later),
// the overdue amounts aged in bands of 30 days, the money available today in the cash account and the
// bank accounts, and each account's month-end balances over the last twelve months. Everything is read
// in one consistent snapshot and decided by one date, the database server's, so that every workstation
// opening the summary at the same moment sees the same figures; the bands are summed per opening and
// kept in memory, never in a table that two openings would share.
namespace Summary {

// Open documents of one side, by due date against the day of the summary.
struct Block {
  Money overdue, dueToday, later;  // each taken as 0 when its sum is not above zero
  Money total() const { return overdue + dueToday + later; }
};

constexpr int kBands = 12;
// The bands' captions, first to last: "30 dias" .. "330 dias", "Maior 330 dias".
QStringList bandCaptions();
// The band of a document `days` days overdue: 0 for 1 to 30 days, 1 for 31 to 60, … 11 beyond 330;
// -1 when the document is not overdue (days ≤ 0).
int bandOf(qint64 days);

struct Figures {
  QDate today;  // the server's date, for everything
  Block receivable, payable;
  std::array<Money, kBands> receivableBands{}, payableBands{};
  Money cash, banks;  // the "CX" account; every other account
  Money available() const { return cash + banks; }
};

// The figures as of the server's current date. False with the server's text.
bool compute(QSqlDatabase db, Figures *figures, QString *error);
// The same as of `today` (the server's date, read once by compute()).
bool computeAt(QSqlDatabase db, const QDate &today, Figures *figures, QString *error);

// A row's share of its side in percent, 0 when the side's total is not above zero.
double percentOf(Money part, Money total);
// "0.00" in the program's number format ("12,34" in pt-BR).
QString percentText(double percent, const QLocale &locale = QLocale());

// One account's balances at the end of each of the twelve months ending with the summary's month; the
// last is the balance on the summary's day (the month's movements so far, as "Disponível" counts them).
struct AccountSeries {
  QString conta, descricao;
  QList<Money> balances;  // oldest first, twelve
};
struct Months {
  QList<QDate> months;  // the first day of each month, oldest first
  QList<AccountSeries> accounts;
};
bool monthEndBalances(QSqlDatabase db, const QDate &today, Months *months, QString *error);

// The summary as text, one line per row of its blocks, per band and per line of "Disponível", as the
// screen shows them: what `velmora --resumo` prints.
QStringList textLines(const Figures &figures, const QLocale &locale = QLocale());

}  // namespace Summary
