/*
 * Builds account statements from the financeiro ledger and looks up the texts a printed or
 * exported statement needs. build takes its opening balance from Balances::openingBalance, then
 * walks the period's movements in order, carrying the running balance and the credit and debit
 * totals. title, exportHistory and accountName are separate lookups that a caller combines with
 * it.
 */
#include "finance/core/accountstatement.h"

#include <QSqlQuery>

#include "data/centavos.h"
#include "data/connection.h"
#include "finance/core/balances.h"

namespace AccountStatement {

bool build(QSqlDatabase db, const QString &account, const QDate &start, const QDate &end, Statement *out,
           QString *error) {
  *out = {};
  // A failure here returns with `out` still empty, because openingBalance stores the opening
  // balance only once it is complete.
  if (!Balances::openingBalance(db, account, start, &out->opening, error)) return false;
  // Only the movements of accounts that have a row for the end's year are listed.
  QString sql = QStringLiteral(
      "select F.codigo, F.data, F.conta, F.historico, F.tipo, F.doc, F.docorigem, F.credito, F.debito "
      "from financeiro F join contascorrente_saldo C on C.conta = F.conta and C.ano = ? "
      "where F.data between ? and ?");
  // The year is bound as text; the values follow the placeholders: year, start, end, then the
  // account when one is given.
  QVariantList values{QString::number(end.year()), start, end};
  if (!account.isEmpty()) {
    sql += QStringLiteral(" and F.conta = ?");
    values << account;
  }
  sql += QStringLiteral(" order by F.data, F.tipo, F.doc, F.codigo");
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!execBound(q, sql, values, error)) return false;
  // Each line's saldo is the opening plus every credit minus every debit up to it: an opening of
  // 100.00, a credit of 50.00 and then a debit of 30.00 give 150.00 and 120.00.
  Money balance = out->opening;
  while (q.next()) {
    Line l{.codigo = q.value(0).toInt(),
           .data = storedDate(q.value(1)),
           .conta = q.value(2).toString(),
           .historico = q.value(3).toString(),
           .tipo = q.value(4).toString(),
           .doc = q.value(5).toString(),
           .docorigem = q.value(6).toString(),
           .credito = Money::fromStored(q.value(7)),
           .debito = Money::fromStored(q.value(8))};
    balance += l.credito - l.debito;
    l.saldo = balance;
    out->credits += l.credito;
    out->debits += l.debito;
    out->lines.append(l);
  }
  return true;
}

QString title(const QString &account, const QString &name, const QString &start, const QString &end) {
  const QString period = QStringLiteral(" - Período: ") + start + QStringLiteral(" à ") + end;
  if (account.isEmpty()) return QStringLiteral("Relatório - Contas Corrente") + period;
  return QStringLiteral("Relatório - Conta Corrente - ") + account + QStringLiteral(" - ") + name + period;
}

bool exportHistory(QSqlDatabase db, const Line &line, QString *history, QString *error) {
  *history = line.historico;
  // Credits and zero debits keep their own history without a query.
  if (line.debito <= Money()) return true;
  QSqlQuery q(db);
  // The debit is compared in whole centavos, so a debit of 12.34 looks for a payable whose
  // valorpago comes to 1234; among several matches, the lowest cod wins.
  if (!execBound(q,
                 QStringLiteral("select obs from docpagar where doc = ? and %1 = ? order by cod limit 1")
                     .arg(SqlMoney::centavos(QStringLiteral("valorpago"))),
                 {line.doc, QVariant::fromValue<qlonglong>(line.debito.centavos())}, error))
    return false;
  if (q.next()) *history = line.historico + QLatin1Char(' ') + q.value(0).toString();
  return true;
}

bool accountName(QSqlDatabase db, const QString &account, QString *name, QString *error) {
  // Cleared first, so an account with no row yields an empty name and still returns true.
  name->clear();
  QSqlQuery q(db);
  if (!execBound(q, QStringLiteral("select descricao from contascorrente where conta = ?"), {account}, error))
    return false;
  if (q.next()) *name = q.value(0).toString();
  return true;
}

}  // namespace AccountStatement
