#pragma once
// Rows the production core's tests build their sales from: operators, a company with a quote in its
// name, sales of each line, and the receivable installments read back as comparable texts.
#include <QDate>
#include <QSqlQuery>
#include <QStringList>

#include "tests/support/testdatabase.h"

namespace ProductionFixture {

inline const QString kCompany = QStringLiteral("EMPRESA D'ÁGUA LTDA");
inline const QString kBankAccount = QStringLiteral("BB1");

// Empties the tables the sales touch and sets the bank account of the parameters row.
inline bool reset() {
  for (const char *table : {"seguros", "seguros_clientes", "seguros_idclientes", "seguros_idterceiros", "clientes",
                            "docreceber", "rastro", "com_segur_corretora", "com_prod_filial", "conta_produtor",
                            "fornecedores"})
    if (!run(QStringLiteral("delete from %1").arg(QLatin1String(table)))) return false;
  return run(QStringLiteral("update parametros set contabanco = ?"), {kBankAccount});
}

inline int operatorNamed(const QString &fantasia) {
  const int found = scalar(QStringLiteral("select codigo from clientes where fantasia = binary ?"), {fantasia}).toInt();
  return found ? found : insertRow("clientes", {{"nome", fantasia + QStringLiteral(" S.A.")}, {"fantasia", fantasia}});
}

inline int company() {
  const int found = scalar(QStringLiteral("select codigo from seguros_clientes where nome = ?"), {kCompany}).toInt();
  return found ? found : insertRow("seguros_clientes", {{"nome", kCompany}, {"cnpj_cpf", "11222333000181"}});
}

// A sale of line `tipo` with the operator, proposal, start of cover and commissionable amount given.
inline int sale(const QString &operatorName, const QString &proposal, const QVariant &start, double amount,
                const QString &tipo = QStringLiteral("01"), int product = 1) {
  return insertRow("seguros", {{"tipo", tipo},
                               {"segurado", company()},
                               {"produto", product},
                               {"proposta", proposal},
                               {"seguradora", operatorNamed(operatorName)},
                               {"vendedor", 0},
                               {"producao", QDate(2020, 1, 2)},
                               {"efetivacao", start},
                               {"vlrcomissionado", amount}});
}

// One text per installment of the sale: "parc|vencto|valor|liquido|valorpago|conta|pgto", by number.
inline QStringList installments(int sale) {
  QSqlQuery q;
  QString error;
  if (!execBound(q,
                 QStringLiteral("select parc, vencto, valor, liquido, valorpago, conta, pgto from docreceber "
                                "where producao = ? order by parc"),
                 {sale}, &error))
    return {QStringLiteral("<failed> ") + error};
  const auto amount = [](const QVariant &v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2); };
  const auto date = [](const QVariant &v) { return v.isNull() ? QString() : v.toDate().toString(Qt::ISODate); };
  QStringList out;
  while (q.next())
    out << QStringList{q.value(0).toString(), date(q.value(1)), amount(q.value(2)), amount(q.value(3)),
                       amount(q.value(4)),    q.value(5).toString(), date(q.value(6))}
               .join(u'|');
  return out;
}

// The expected text of one installment, as installments() gives it.
inline QString installment(int p, const QDate &due, const QString &valor, const QString &liquido,
                           const QString &paid = {}, const QString &account = {}, const QDate &paidOn = {}) {
  return QStringList{QString::number(p), due.toString(Qt::ISODate), valor, liquido, paid, account,
                     paidOn.isValid() ? paidOn.toString(Qt::ISODate) : QString()}
      .join(u'|');
}

// Installments first..last due monthly on the day of `start` (a day every month has), with one amount.
inline QStringList monthly(int first, int last, const QDate &start, const QString &valor, const QString &liquido) {
  QStringList out;
  for (int p = first; p <= last; ++p) out << installment(p, start.addMonths(p - 1), valor, liquido);
  return out;
}

// The values of a query's first column, one text a row, sorted.
inline QStringList sortedColumn(const QString &sql, const QVariantList &values = {}) {
  QStringList out = firstColumn(sql, values);
  out.sort();
  return out;
}

// Every audit row as "operador|operacao|rotina|historico|valor|obs", sorted.
inline QStringList auditRows() {
  return sortedColumn(
      QStringLiteral("select concat_ws('|', operador, operacao, rotina, historico, valor, obs) from rastro"));
}

}  // namespace ProductionFixture
