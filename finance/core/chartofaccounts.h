#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "common/money.h"

// The chart of accounts (planocontas): codes of five levels of 1, 1, 1, 2 and 3 digits, stored as digits and
// shown "9.9.9.99.999"; an account has a parent one level up, except at the first level.
namespace Chart {

inline const QString kRoutine = QStringLiteral("PLANO CONTAS");
inline const QString kMask = QStringLiteral("9.9.9.99.999");

// Whether `code` is the digits of a code of some level (1, 2, 3, 5 or 8 digits); 4, 6 and 7 are no level.
bool validCode(const QString &code);
// The code one level up (its first 1, 2, 3 or 5 digits); empty at the first level or for an invalid code.
QString parentOf(const QString &code);
// The code in the dotted form "#.#.#.##.###", the positions of missing levels blank ("1.1.1.01.   ").
QString dotted(const QString &code);
// The listing key: the dotted code, three blanks and the name.
QString keyOf(const QString &code, const QString &description);

// What leaving the code of a new account finds.
enum class NewCode { Fine, WrongLength, Exists, NoParent };
bool checkNewCode(QSqlDatabase db, const QString &code, NewCode *outcome, QString *error);
// The message of each outcome ("Preenchimento Incorreto...", "Conta já Cadastrada", "Conta Superior não
// Localizada"); empty for Fine.
QString messageOf(NewCode outcome);

// Why the account may not be deleted (accounts below it, ledger rows booked to it), or empty when it may.
bool deleteRefusal(QSqlDatabase db, const QString &code, QString *refusal, QString *error);

// One chart account as the chart statement prints it for month 1..12: the balance before the month, the
// month's credits and debits, and the balance after it.
struct MonthLine {
  QString codigo, descricao;
  Money anterior, entrada, saida, atual;
};
// Every chart account, by code, for `month` (checked: 1..12).
bool monthLines(QSqlDatabase db, int month, QList<MonthLine> *lines, QString *error);

// "JANEIRO" .. "DEZEMBRO"; empty outside 1..12.
QString monthName(int month);

}  // namespace Chart
