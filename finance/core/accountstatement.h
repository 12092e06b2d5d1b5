#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "common/money.h"

// The account statement: the ledger movements of a period, with the balance the period opens with and the
// running balance after each movement, worked out for this statement alone (nothing is written, so two
// statements of one account printed at once each show their own balances).
namespace AccountStatement {

inline const QString kExportRoutine = QStringLiteral("REL FLUXO CAIXA");

struct Line {
  int codigo = 0;
  QDate data = {};
  QString conta = {}, historico = {}, tipo = {}, doc = {}, docorigem = {};
  Money credito = {}, debito = {};
  Money saldo = {};  // the running balance after this movement
};

struct Statement {
  Money opening;  // "Saldo Anterior"
  QList<Line> lines;
  Money credits, debits;  // the sums of the lines
};

// The movements of `account` (every account when empty) dated start..end whose account has a year row for
// the end's year, in the order date, type, document, code (a day's credits before its debits), each with the
// running balance from the opening balance of the start day (Balances::openingBalance).
bool build(QSqlDatabase db, const QString &account, const QDate &start, const QDate &end, Statement *out,
           QString *error);

// "Relatório - Conta Corrente - <code> - <name> - Período: <start> à <end>" with an account, else
// "Relatório - Contas Corrente - Período: <start> à <end>"; the dates as typed.
QString title(const QString &account, const QString &name, const QString &start, const QString &end);

// The history a debit line takes in the spreadsheet: completed with a blank and the remark of the payable it
// paid (same document, the same amount paid to the centavo), else the line's own.
bool exportHistory(QSqlDatabase db, const Line &line, QString *history, QString *error);

// The name (`descricao`) of an account, empty when there is none.
bool accountName(QSqlDatabase db, const QString &account, QString *name, QString *error);

}  // namespace AccountStatement
