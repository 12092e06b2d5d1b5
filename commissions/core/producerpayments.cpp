/*
 * Lists a producer's commission entries (conta_produtor) for a period and pays each producer's
 * open balance. listConditions supplies the filters shared by the detailed, producers and
 * perInsurer statements, which are all built on kFrom; resolve turns the typed names into the
 * codes those filters use. pay checks the dates and the payment date, takes a RunLease so that one
 * run goes at a time, and then works in a retried transaction. The transaction first undoes any
 * earlier payments of the same date to the same producers. It then books, for each producer with a
 * positive balance, a cash outflow, a debit entry and a payment row, and links and marks the
 * entries that payment settled. A simulation carries out all the writes and is then rolled back
 * through a marker failure; runText turns the Run into the summary the user sees.
 */
#include "commissions/core/producerpayments.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>
#include <QTime>

#include "data/audit.h"
#include "data/closedperiod.h"
#include "data/connection.h"
#include "data/runlease.h"
#include "data/session.h"
#include "data/transaction.h"

namespace ProducerPayments {

namespace {

// Entries whose insurer, insured, producer or sale has no row are listed all the same (payment debits
// carry insurer 0): an entry the lists left out would still count in the balance paid.
const QString kFrom = QStringLiteral(
    " from conta_produtor C left join clientes S on S.codigo = C.seguradora "
    "left join seguros_clientes P on P.codigo = C.segurado left join fornecedores F on F.codigo = C.repasse "
    "left join seguros G on G.codigo = C.producao where C.data between ? and ?");

// Written into the statement as a quoted literal with wildcards on both sides, so it matches the
// word anywhere in historico.
const QString kAdvance = QStringLiteral("'%ANTECIPAÇÃO%'");

// An amount column as whole centavos, rounded once as Money rounds a stored value; sums of these are exact.
QString centavos(const QString &column) {
  // Null counts as 0. The cast to decimal keeps binary floating error out of the product before
  // rounding, so adding 0.10 and 0.20 gives 10 + 20 = 30 centavos, back as exactly 0.30.
  return QStringLiteral("round(cast(coalesce(%1, 0) as decimal(30, 10)) * 100)").arg(column);
}
// The sum of an amount column, exact, back as a number of the amount's kind.
QString amountSum(const QString &column, const QString &as) {
  // The 100e0 literal makes the division floating point, turning the exact centavo sum back into
  // an amount.
  return QStringLiteral("sum(%1) / 100e0 as %2").arg(centavos(column), as);
}

// All adds no condition; an empty result leaves the statement unchanged.
QString advancesCondition(Advances advances) {
  switch (advances) {
    case Advances::Only:
      return QStringLiteral(" and C.historico like ") + kAdvance;
    case Advances::Excluded:
      return QStringLiteral(" and C.historico not like ") + kAdvance;
    case Advances::All:
      break;
  }
  return {};
}

// The list filters after the period, with their values.
Statement listConditions(const Filter &f) {
  // The period values come first because kFrom already ends with "where C.data between ? and ?".
  // Each filter then appends its condition and value in the same order.
  Statement s{{}, {f.start, f.end}};
  if (!f.insurer.isNull()) {
    s.sql += QStringLiteral(" and C.seguradora = ?");
    s.values << f.insurer;
  }
  // The administrator is read through the left-joined sale, so with this filter an entry with no
  // sale row drops out of the list.
  if (!f.administrator.isNull()) {
    s.sql += QStringLiteral(" and G.administradora = ?");
    s.values << f.administrator;
  }
  if (!f.producer.isNull()) {
    s.sql += QStringLiteral(" and C.repasse = ?");
    s.values << f.producer;
  }
  s.sql += advancesCondition(f.advances);
  if (!f.document.isEmpty()) {
    s.sql += QStringLiteral(" and C.docorigem = ?");
    s.values << f.document;
  }
  if (!f.installment.isNull()) {
    s.sql += QStringLiteral(" and C.parcelas = ?");
    s.values << f.installment;
  }
  return s;
}

// The entries a payment of `producer` settles: its unpaid entries of the period, of the insurer when one
// is chosen, advances or not as ticked. The administrator, document and installment do not narrow it.
Statement balanceConditions(const Filter &f) {
  // The leading placeholder is the producer, and it is not among the values: each use puts the
  // producer code in front with withFirst. A payment debit is written with pago 'S', so it never
  // counts in a later balance.
  Statement s{QStringLiteral(" C.repasse = ? and (C.pago is null or C.pago <> 'S') and C.data between ? and ?"),
              {f.start, f.end}};
  if (!f.insurer.isNull()) {
    s.sql += QStringLiteral(" and C.seguradora = ?");
    s.values << f.insurer;
  }
  s.sql += advancesCondition(f.advances);
  return s;
}

QString hourNow() { return QTime::currentTime().toString(QStringLiteral("hh:mm:ss")); }

QVariantList withFirst(const QVariant &first, const QVariantList &rest) {
  QVariantList values{first};
  values << rest;
  return values;
}

// A prepared statement run with its values, for the statements a run repeats per producer.
struct Prepared {
  QSqlQuery q;
  explicit Prepared(QSqlDatabase db) : q(db) {}
  bool prepare(const QString &sql, QString *error) { return prepareBound(q, sql, error); }
  bool exec(const QVariantList &values, QString *error) { return execPrepared(q, values, error); }
};

// The earlier payments of `date` to the producers given, taken back: their debits and cash rows deleted,
// the entries they settled unmarked, an audit row each. *count gets how many.
bool undoEarlier(QSqlDatabase db, const QDate &date, const QList<int> &producers, int *count, QString *error) {
  // The date is the first value; the producers' condition adds its values after it, matching the
  // placeholder order of the select.
  QVariantList values{date};
  const QString among = codesCondition(QStringLiteral("R.repasse"), producers, &values);
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("select R.codigo, R.lancamento, R.financeiro, R.valor, R.repasse, F.nome "
                                "from pagamento_repasse R left join fornecedores F on F.codigo = R.repasse "
                                "where R.data = ? and ") +
                     among + QStringLiteral(" order by R.codigo for update"),
                 values, error))
    return false;
  // One list per kind of row to remove: the payments, the debit entries they booked and their cash
  // rows.
  QList<int> payments, debits, cash;
  QList<AuditEntry> audit;
  while (q.next()) {
    payments << q.value(0).toInt();
    // A payment whose debit or cash reference is null contributes nothing to that deletion.
    if (!q.value(1).isNull()) debits << q.value(1).toInt();
    if (!q.value(2).isNull()) cash << q.value(2).toInt();
    audit << AuditEntry{.operacao = u'E',
                        .rotina = Ledger::kRoutine,
                        .historico = q.value(5).toString(),
                        .favorecido = q.value(4).toInt(),
                        .valor = Money::fromStored(q.value(3)),
                        .obs = kPaymentHistory};
  }
  *count = int(payments.size());
  // No earlier payment on this date: nothing is written, not even an audit row.
  if (payments.isEmpty()) return true;
  AuditWriter writer(db);
  // The audit rows are built from the payments read above, so they are written before those rows
  // are deleted.
  if (!writer.writeAll(audit, error)) return false;
  // A kind with no codes is skipped rather than run with an empty condition.
  const auto run = [&](const QString &sql, const QString &column, const QList<int> &codes) {
    if (codes.isEmpty()) return true;
    QVariantList v;
    const QString condition = codesCondition(column, codes, &v);
    return execBound(db, sql + condition, v, error);
  };
  // The order matters. The update restores each settled entry's earlier pago through the link
  // rows, so it runs before those link rows are deleted, and the payment rows go last. The &&
  // chain stops at the first failure.
  return run(QStringLiteral("delete from conta_produtor where "), QStringLiteral("codigo"), debits) &&
         run(QStringLiteral("delete from financeiro where "), QStringLiteral("codigo"), cash) &&
         run(QStringLiteral("update conta_produtor C join pagamento_repasse_lanc L on L.lancamento = C.codigo "
                            "set C.pago = L.pago_anterior where "),
             QStringLiteral("L.pagamento"), payments) &&
         run(QStringLiteral("delete from pagamento_repasse_lanc where "), QStringLiteral("pagamento"), payments) &&
         run(QStringLiteral("delete from pagamento_repasse where "), QStringLiteral("codigo"), payments);
}

// One run at a time: a run of another workstation is waited for a few seconds, then refused.
bool takeLease(RunLease &lease, QString *error) {
  // take() returning false with no error means another run holds the lease. It is retried every
  // 200 ms for up to 15 s; a real error ends the wait at once.
  QElapsedTimer waited;
  waited.start();
  QString heldBy;
  for (;;) {
    error->clear();
    if (lease.take(error, &heldBy)) return true;
    if (!error->isEmpty()) return false;
    if (waited.elapsed() > 15000) break;
    QThread::msleep(200);
  }
  *error = QStringLiteral("Outro pagamento dos repasses está em andamento (%1). Tente novamente em instantes.")
               .arg(heldBy);
  return false;
}

// The failure text a simulation sets on purpose, so pay can tell its own rollback from a real
// failure.
const QString kSimulated = QStringLiteral("\x01simulado");

struct Producer {
  int code = 0;
  QString nome;
  // The company taken from the producer's first entry, written on its payment debit.
  QVariant brokerage;
};

// The run's writes, inside its transaction; `result` is filled from the beginning at every attempt.
bool payInTransaction(QSqlDatabase db, const Filter &f, const QDate &date, Run *result, QString *error) {
  // Forward only, because each result is read once.
  QSqlQuery q(db);
  q.setForwardOnly(true);
  const Statement where = listConditions(f);
  // The producers of the filtered entries, by name, each with the company of its first entry.
  if (!execBound(q,
                 QStringLiteral("select C.repasse, coalesce(F.nome, ''), "
                                "substring_index(group_concat(coalesce(C.corretora, 0) order by C.codigo), ',', 1)") +
                     kFrom + where.sql +
                     QStringLiteral(" and C.repasse is not null group by C.repasse, F.nome order by F.nome, C.repasse"),
                 where.values, error))
    return false;
  QList<Producer> producers;
  QList<int> codes;
  while (q.next()) {
    // group_concat lists the companies ordered by entry code, and substring_index keeps the first
    // one; a null company counts as 0.
    producers << Producer{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()};
    codes << producers.last().code;
  }
  // No producer among the filtered entries: the Run keeps no outcome and a total of zero.
  if (producers.isEmpty()) return true;
  // The producers' rows locked: a command of another workstation that locks a producer waits for the run.
  {
    QVariantList values;
    const QString among = codesCondition(QStringLiteral("codigo"), codes, &values);
    if (!execBound(q, QStringLiteral("select codigo from fornecedores where ") + among + QStringLiteral(" for update"),
                   values, error))
      return false;
  }
  // Runs after the lock, so a second payment on the same date replaces the first instead of paying
  // twice; result->replaced gets the count.
  if (!undoEarlier(db, date, codes, &result->replaced, error)) return false;

  // nullif turns an empty contacaixa into null, so both an empty and a null value fall back to
  // "CX".
  if (!execBound(q, QStringLiteral("select coalesce(nullif(contacaixa, ''), 'CX') from parametros limit 1"), {}, error))
    return false;
  // With no parametros row, "CX" is used as well.
  const QString cashAccount = q.next() ? q.value(0).toString() : QStringLiteral("CX");
  const QString user = columnText(Session::instance().user(), 20);
  const QDate today = QDate::currentDate();
  // The cash document is the payment date as yyyyMMdd.
  const QString doc = date.toString(QStringLiteral("yyyyMMdd"));

  // The balance and the link insert share these conditions, so the entries summed are exactly the
  // entries linked to the payment.
  const Statement settled = balanceConditions(f);
  // Each statement is prepared once and then run for every producer.
  Prepared balance(db), cash(db), debit(db), payment(db), mark(db), markDebit(db), flag(db);
  if (!balance.prepare(QStringLiteral("select coalesce(sum(%1), 0), coalesce(sum(%2), 0) from conta_produtor C "
                                      "where")
                               .arg(centavos(QStringLiteral("C.credito")), centavos(QStringLiteral("C.debito"))) +
                           settled.sql + QStringLiteral(" for update"),
                       error) ||
      !cash.prepare(QStringLiteral("insert into financeiro (conta, data, doc, historico, tipo, debito, operador, "
                                   "data_operacao, hora_operacao) values (?, ?, ?, ?, 'D', ?, ?, ?, ?)"),
                    error) ||
      !debit.prepare(QStringLiteral("insert into conta_produtor (data, producao, segurado, seguradora, vendedor, "
                                    "historico, corretora, debito, repasse, pago) "
                                    "values (?, 0, 0, 0, 0, ?, ?, ?, ?, 'S')"),
                     error) ||
      !payment.prepare(QStringLiteral("insert into pagamento_repasse (data, repasse, valor, lancamento, financeiro, "
                                      "operador, data_operacao, hora_operacao) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                       error) ||
      !mark.prepare(QStringLiteral("insert into pagamento_repasse_lanc (lancamento, pagamento, pago_anterior) "
                                   "select C.codigo, ?, C.pago from conta_produtor C where") +
                        settled.sql,
                    error) ||
      !markDebit.prepare(QStringLiteral("insert into pagamento_repasse_lanc (lancamento, pagamento) values (?, ?)"),
                         error) ||
      !flag.prepare(QStringLiteral("update conta_produtor C join pagamento_repasse_lanc L on L.lancamento = C.codigo "
                                   "set C.pago = 'S' where L.pagamento = ?"),
                    error))
    return false;

  AuditWriter audit(db);
  for (const Producer &p : producers) {
    // The producer code followed by the conditions' values, in the order that balanceConditions
    // expects.
    const QVariantList values = withFirst(p.code, settled.values);
    if (!balance.exec(values, error)) return false;
    Outcome outcome{p.code, p.nome, {}, false};
    // Both sums are whole centavos. Credits of 150.00 and 20.05 with a debit of 50.00 give 17005 −
    // 5000 = 12005, that is 120.05.
    if (balance.q.next())
      outcome.amount = Money::fromCentavos(balance.q.value(0).toLongLong()) -
                       Money::fromCentavos(balance.q.value(1).toLongLong());
    // Releases the result so the same prepared query can run again for the next producer.
    balance.q.finish();
    // Only a positive balance is paid; a zero or negative one is recorded as unpaid.
    if (outcome.amount > Money()) {
      const QVariant amount = outcome.amount.toVariant();
      // The cash row is written first so that its id can go on the payment row.
      if (!cash.exec({cashAccount, date, doc, kCashHistory + p.nome, amount, user, today, hourNow()}, error))
        return false;
      const QVariant cashRow = cash.q.lastInsertId();
      // The debit is written already marked pago 'S', so it is not summed in this balance or any
      // later one.
      if (!debit.exec({date, kPaymentHistory, p.brokerage, amount, p.code}, error)) return false;
      const QVariant debitRow = debit.q.lastInsertId();
      // The payment row keeps the debit and cash ids, which undoEarlier uses to delete them.
      if (!payment.exec({date, p.code, amount, debitRow, cashRow, user, today, hourNow()}, error)) return false;
      const QVariant paymentRow = payment.q.lastInsertId();
      // The link insert must run before the flag: it stores each entry's earlier pago and still
      // finds the entries because they are not yet 'S'. The debit is linked on its own because its
      // 'S' keeps it out of the settled conditions. The flag then marks every linked entry paid.
      if (!mark.exec(withFirst(paymentRow, values), error) || !markDebit.exec({debitRow, paymentRow}, error) ||
          !flag.exec({paymentRow}, error) ||
          !audit.write({.operacao = u'I',
                        .rotina = Ledger::kRoutine,
                        .historico = p.nome,
                        .favorecido = p.code,
                        .valor = outcome.amount,
                        .obs = kPaymentHistory},
                       error))
        return false;
      outcome.paid = true;
      result->total += outcome.amount;
    }
    // Every producer gets an outcome, paid or not, for runText.
    result->outcomes << outcome;
  }
  return true;
}

// The code of the first row a name finds; an empty name leaves the code null.
bool codeOf(QSqlDatabase db, const QString &sql, const QString &name, const QString &unknown, QVariant *code,
            QString *error) {
  *code = QVariant();
  // An empty name leaves the filter out; a name that finds no row is refused with `unknown`.
  if (name.trimmed().isEmpty()) return true;
  QSqlQuery q(db);
  if (!execBound(q, sql, {name.trimmed()}, error)) return false;
  if (!q.next()) {
    *error = unknown;
    return false;
  }
  *code = q.value(0);
  return true;
}

}  // namespace

// The lookups stop at the first unknown name, and codes resolved before it stay set in *f. error
// is optional, so the message goes to a local string first.
bool resolve(QSqlDatabase db, const Names &names, Filter *f, QString *error) {
  QString failure;
  const bool ok =
      codeOf(db, QStringLiteral("select codigo from clientes where fantasia = ? order by codigo limit 1"),
             names.insurer, QStringLiteral("Seguradora não Cadastrada!"), &f->insurer, &failure) &&
      codeOf(db, QStringLiteral("select codigo from adma where nome = ? and ativo = 'S' order by codigo limit 1"),
             names.administrator, QStringLiteral("Administradora não Cadastrada!"), &f->administrator, &failure) &&
      codeOf(db,
             QStringLiteral("select codigo from fornecedores where apelido = ? and tipo = 'J' order by codigo limit 1"),
             names.producer, QStringLiteral("Vendedor(a) não Localizado(a)"), &f->producer, &failure);
  if (!ok && error) *error = failure;
  return ok;
}

// Every non-empty origin document of the period, each listed once.
Statement documents(const QDate &start, const QDate &end) {
  return {QStringLiteral("select docorigem from conta_produtor where data between ? and ? and docorigem <> '' "
                         "group by docorigem order by docorigem"),
          {start, end}};
}

// onlyProducer narrows the list to one producer on top of the filters. recebido is "N/L" when the
// entry has no sale, and "SIM" when a receivable of that sale and installment has a payment date.
Statement detailed(const Filter &filter, const QVariant &onlyProducer) {
  Statement where = listConditions(filter);
  if (!onlyProducer.isNull()) {
    where.sql += QStringLiteral(" and C.repasse = ?");
    where.values << onlyProducer;
  }
  return {QStringLiteral(
              "select C.codigo, C.producao, C.data, C.segurado, C.seguradora, C.vendedor, C.comissao, C.desconto, "
              "C.premio, C.taxa, C.parcelas, C.apolice, C.historico, C.cancelado, C.corretora, C.credito, C.debito, "
              "C.saldo, S.fantasia, P.nome, C.pago, C.proposta, C.pgtoem, C.ncheque, C.conta, C.repasse as produtor, "
              "F.nome as nomerepasse, F.cnpj, F.banco, F.agencia, F.cc, F.tipocc, "
              "case when coalesce(C.producao, 0) = 0 or G.codigo is null then 'N/L' "
              "when exists (select 1 from docreceber R where R.pgto is not null and R.producao = C.producao "
              "and R.parc = C.parcelas) then 'SIM' else 'NÃO' end as recebido") +
              kFrom + where.sql + QStringLiteral(" order by C.repasse, C.codigo"),
          where.values};
}

Statement producers(const Filter &filter) {
  const Statement where = listConditions(filter);
  return {QStringLiteral("select C.repasse as produtor, F.apelido, F.nome") + kFrom + where.sql +
              QStringLiteral(" and C.repasse is not null group by C.repasse, F.apelido, F.nome order by C.repasse"),
          where.values};
}

// Leaves out the payment debits. It keeps the entries still unpaid plus those settled by a payment
// of paymentDate, so after a run the sheet still shows what that run paid. paymentDate is bound
// last, after the filter values.
Statement perInsurer(const Filter &filter, const QDate &paymentDate) {
  const Statement where = listConditions(filter);
  QVariantList values = where.values;
  values << paymentDate;
  return {QStringLiteral("select C.repasse as produtor, F.nome, S.fantasia, ") +
              amountSum(QStringLiteral("C.premio"), QStringLiteral("premio")) + QStringLiteral(", ") +
              amountSum(QStringLiteral("C.credito"), QStringLiteral("credito")) + QStringLiteral(", ") +
              amountSum(QStringLiteral("C.debito"), QStringLiteral("debito")) + kFrom + where.sql +
              QStringLiteral(" and C.repasse is not null "
                             "and not exists (select 1 from pagamento_repasse R where R.lancamento = C.codigo) "
                             "and (C.pago is null or C.pago <> 'S' or exists (select 1 from pagamento_repasse_lanc L "
                             "join pagamento_repasse R on R.codigo = L.pagamento where L.lancamento = C.codigo "
                             "and R.data = ?)) "
                             "group by C.repasse, F.nome, S.fantasia order by F.nome, C.repasse, S.fantasia"),
          values};
}

// Sums, per producer, the entries typed as hand payments in the period, together with the debit
// entries of the payments of paymentDate. The insurer narrows only the typed entries, while the
// producer narrows both. The values follow the placeholders: history, start, end, insurer if
// given, paymentDate, producer if given.
Statement bankSheet(const Filter &filter, const QDate &paymentDate) {
  QVariantList values{kHandPaymentHistory, filter.start, filter.end};
  QString typed = QStringLiteral("C.historico = ? and C.data between ? and ?");
  if (!filter.insurer.isNull()) {
    typed += QStringLiteral(" and C.seguradora = ?");
    values << filter.insurer;
  }
  values << paymentDate;
  QString sql = QStringLiteral("select C.repasse, F.nome, max(C.data) as data, F.banco, F.agencia, F.cc, F.tipocc, "
                               "F.homepage, ") +
                amountSum(QStringLiteral("C.credito"), QStringLiteral("credito")) + QStringLiteral(", ") +
                amountSum(QStringLiteral("C.debito"), QStringLiteral("debito")) +
                QStringLiteral(" from conta_produtor C join fornecedores F on F.codigo = C.repasse where ((") + typed +
                QStringLiteral(") or C.codigo in (select lancamento from pagamento_repasse where data = ?))");
  if (!filter.producer.isNull()) {
    sql += QStringLiteral(" and C.repasse = ?");
    values << filter.producer;
  }
  sql += QStringLiteral(" group by C.repasse, F.nome, F.banco, F.agencia, F.cc, F.tipocc, F.homepage "
                        "order by F.nome, C.repasse");
  return {sql, values};
}

// The row with code 0 is locked or created inside a retried transaction; when it already exists,
// nothing is written.
bool ensureSaleZero(QSqlDatabase db, QString *error) {
  return inRetriedTransaction(
      db,
      [&](QString *failure) {
        QSqlQuery q(db);
        if (!execBound(q, QStringLiteral("select codigo from seguros where codigo = 0 for update"), {}, failure))
          return false;
        if (q.next()) return true;
        if (!execBound(q,
                       QStringLiteral("insert into seguros (produto, proposta, seguradora, vendedor, producao) "
                                      "values (0, '0', 0, 0, ?)"),
                       {QDate::currentDate()}, failure))
          return false;
        // only the row just written becomes sale 0: other sales may have no seller and no insurer too
        return execBound(db, QStringLiteral("update seguros set codigo = 0 where codigo = ?"), {q.lastInsertId()},
                         failure);
      },
      error);
}

// Deletes the day's "Pgto Com" entries with no credit and its "Encargos de produção" entries with
// no debit, together or not at all.
bool removeEmptyEntries(QSqlDatabase db, const QDate &day, QString *error) {
  return inTransaction(
      db,
      [&](QString *failure) {
        return execBound(db,
                         QStringLiteral("delete from conta_produtor where data = ? and historico like '%Pgto Com%' "
                                        "and credito = 0"),
                         {day}, failure) &&
               execBound(db,
                         QStringLiteral("delete from conta_produtor where data = ? "
                                        "and historico like '%Encargos de produção%' and debito = 0"),
                         {day}, failure);
      },
      error);
}

bool pay(QSqlDatabase db, const Filter &filter, const QDate &date, bool simulate, Run *run, QString *error) {
  // error is optional on every return path.
  if (!filter.start.isValid() || !filter.end.isValid() || !date.isValid()) {
    if (error) *error = QStringLiteral("Data Inválida!");
    return false;
  }
  if (filter.end < filter.start) {
    if (error) *error = QStringLiteral("Data inferior à data inicial de pesquisa!!");
    return false;
  }
  // The run books its debits and cash outflows on the payment date; a simulation writes them too, then
  // rolls them back.
  QString failure;
  // The payment date goes through mayWriteDated before the lease is taken and before any write.
  if (!mayWriteDated(db, {date}, &failure)) {
    if (error) *error = failure;
    return false;
  }
  // The lease stays held across every retry of the transaction.
  RunLease lease(db, kRunName);
  if (!takeLease(lease, &failure)) {
    if (error) *error = failure;
    return false;
  }
  Run result;
  const bool ok = inRetriedTransaction(
      db,
      [&](QString *e) {
        // The result is rebuilt at each attempt, so a retry never adds outcomes twice.
        result = Run{.date = date, .outcomes = {}, .total = {}, .replaced = 0, .simulated = simulate};
        if (!payInTransaction(db, filter, date, &result, e)) return false;
        if (!simulate) return true;
        *e = kSimulated;  // worked out whole, then rolled back
        return false;
      },
      &failure);
  // Released once the transaction ends, whatever its outcome.
  lease.release();
  // A simulation comes back as a failure with the marker; it is treated as success, and the Run of
  // the rolled-back attempt is handed back.
  if (!ok && failure != kSimulated) {
    if (error) *error = failure;
    return false;
  }
  if (run) *run = result;
  return true;
}

QString runText(const Run &run) {
  QStringList lines;
  if (run.simulated) lines << QStringLiteral("Simulação: nada foi gravado.");
  lines << QStringLiteral("Pagamento dos Repasses em %1").arg(run.date.toString(QStringLiteral("dd/MM/yyyy")));
  if (run.replaced > 0)
    lines << QStringLiteral("pagamentos anteriores desta data refeitos: %1").arg(run.replaced);
  int paid = 0;
  // An unpaid outcome is either zero or negative, because a positive balance is always paid or
  // else the whole run fails.
  for (const Outcome &o : run.outcomes) {
    const QString who = QStringLiteral("%1 (%2)").arg(o.nome).arg(o.producer);
    if (o.paid) {
      ++paid;
      lines << QStringLiteral("%1: pago %2").arg(who, o.amount.toString());
    } else if (o.amount.isZero()) {
      lines << QStringLiteral("%1: não pago, saldo zerado").arg(who);
    } else {
      lines << QStringLiteral("%1: não pago, saldo negativo %2").arg(who, o.amount.toString());
    }
  }
  if (run.outcomes.isEmpty()) lines << QStringLiteral("Nenhum lançamento no período.");
  // The count covers only the producers actually paid, not every producer listed.
  lines << QStringLiteral("Total pago: %1 (%2 repasse(s))").arg(run.total.toString()).arg(paid);
  return lines.join(u'\n');
}

}  // namespace ProducerPayments
