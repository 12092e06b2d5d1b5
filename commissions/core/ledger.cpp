/*
 * Builds the statements that list the producer ledger and carries out the ledger's writes.
 * conditions turns a Filter into conditions after "where 1=1", with their values in the same
 * order; listing, listedFrom and computeBalance all use it, so the balance is written over exactly
 * the entries the listing shows. computeBalance takes its starting amount from openingBalance.
 * save, remove and issueReceipt run their reads and writes inside one inTransaction call, where
 * any step that returns false undoes the rest, and the dated writes first pass mayWriteDated so
 * entries of closed periods stay untouched.
 */
#include "commissions/core/ledger.h"

#include <QLocale>
#include <QSqlQuery>
#include <QTime>

#include <stdexcept>

#include "commissions/core/receipts.h"
#include "common/routines.h"
#include "data/audit.h"
#include "data/centavos.h"
#include "data/closedperiod.h"
#include "data/connection.h"
#include "data/likepattern.h"
#include "data/session.h"
#include "data/transaction.h"

namespace Ledger {

namespace {

// Entries whose insurer or insured has no row (payment debits carry insurer 0) are listed all the same:
// a payment left out of the listing would be left out of the producer's statement and running balance.
const QString kFrom = QStringLiteral(
    " from conta_produtor C left join clientes S on C.seguradora = S.codigo "
    "left join seguros_clientes P on C.segurado = P.codigo");
// The same for one producer's entries, through the index of a producer's entries by date: right after a
// statement import writes its credits, statistics not yet renewed could make the date index look as good,
// and every producer's entries of the period would be read.
const QString kProducerFrom = QStringLiteral(
    " from conta_produtor C force index (ix_conta_produtor_repasse_data) left join clientes S "
    "on C.seguradora = S.codigo left join seguros_clientes P on C.segurado = P.codigo");
// "1=1" lets every condition start with " and " whichever of them are present.
const QString kWhere = QStringLiteral(" where 1=1");

// A filter that names a producer reads through the forced producer-and-date index; otherwise the
// plain joins are used.
QString fromOf(const Filter &f) { return (f.producer.isNull() ? kFrom : kProducerFrom) + kWhere; }

const QString kColumns = QStringLiteral(
    "select C.codigo, C.producao, C.data, C.segurado, C.seguradora, C.vendedor, C.repasse, C.comissao, C.desconto, "
    "C.premio, C.taxa, C.parcelas, C.apolice, C.historico, C.cancelado, C.corretora, C.credito, C.debito, C.saldo, "
    "S.fantasia, P.nome, C.pago, C.proposta, C.pgtoem, C.ncheque, C.conta");

// The filter's conditions after "where 1=1", with their values.
Statement conditions(const Filter &f) {
  Statement s;
  // A single valid date adds no condition: a start without an end lists every date.
  if (f.start.isValid() && f.end.isValid()) {
    s.sql += QStringLiteral(" and C.data between ? and ?");
    s.values << f.start << f.end;
  }
  if (!f.producer.isNull()) {
    s.sql += QStringLiteral(" and C.repasse = ?");
    s.values << f.producer;
  }
  if (!f.insured.isEmpty()) {
    s.sql += QStringLiteral(" and ") + LikePattern::condition(QStringLiteral("P.nome"));
    s.values << LikePattern::contains(f.insured).mid(1);  // the name's beginning: no wildcard before it
  }
  if (!f.insurer.isNull()) {
    s.sql += QStringLiteral(" and C.seguradora = ?");
    s.values << f.insurer;
  }
  if (!f.history.isEmpty()) {
    s.sql += QStringLiteral(" and ") + LikePattern::condition(QStringLiteral("C.historico"));
    // Unlike the insured's name, the description matches the text anywhere in it.
    s.values << LikePattern::contains(f.history);
  }
  if (!f.proposal.isEmpty()) {
    // The proposal and the policy compare exactly, with no pattern.
    s.sql += QStringLiteral(" and C.proposta = ?");
    s.values << f.proposal;
  }
  if (!f.policy.isEmpty()) {
    s.sql += QStringLiteral(" and C.apolice = ?");
    s.values << f.policy;
  }
  return s;
}

using SqlMoney::centavos;

// The time of operation written on the payable and cash-flow rows.
QString hourNow() { return QTime::currentTime().toString(QStringLiteral("hh:mm:ss")); }

// A null insurer or brokerage is stored as 0; entries with insurer 0 stay listed through kFrom's
// left joins.
QVariant orZero(const QVariant &v) { return v.isNull() ? QVariant(0) : v; }

// False both when the statement fails (execBound sets the error) and when it finds no row (the
// error is left as it was); callers tell the two apart by whether the error text is empty.
bool readOne(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error) {
  if (!execBound(q, sql, values, error)) return false;
  return q.next();
}

}  // namespace

Statement listing(const Filter &filter) {
  const Statement where = conditions(filter);
  // The order by date and code is the same as the window order computeBalance uses, so each listed
  // saldo follows the row above it.
  return {kColumns + fromOf(filter) + where.sql + QStringLiteral(" order by C.data, C.codigo"), where.values};
}

Statement listedFrom(const Filter &filter, const QString &joins) {
  const Statement where = conditions(filter);
  // `joins` goes between the listing's tables and the where clause, so the extra tables can be
  // used in the commands' conditions.
  return {(filter.producer.isNull() ? kFrom : kProducerFrom) + joins + kWhere + where.sql, where.values};
}

Statement ofSale(int sale) {
  // Ignores every filter and always uses the plain joins, since the sale may span any period and
  // producer.
  return {kColumns + kFrom + kWhere + QStringLiteral(" and C.producao = ? order by C.data, C.codigo"), {sale}};
}

Statement payments(const QDate &start, const QDate &end, int producer) {
  // The payment report filters on `vendedor`, not `repasse` as the listing does, and takes only
  // rows whose debit is above 0.
  return {kColumns + kFrom + kWhere +
              QStringLiteral(" and C.data between ? and ? and C.vendedor = ? and C.debito > 0 "
                             "order by C.codigo"),
          {start, end, producer}};
}

bool openingCleanUp(QSqlDatabase db, const QDate &today, QString *error) {
  // Starts at the month's first day; the closed period below may move it forward.
  QDate first(today.year(), today.month(), 1);
  const QDate last(today.year(), today.month(), today.daysInMonth());
  // The empty entries of closed days stay: the books up to the closing date are not touched.
  ClosedPeriod closed;
  if (!ClosedPeriod::read(db, &closed, error)) return false;
  // With the books closed up to the 10th of this month the deletions start on the 11th; a closing
  // date at or after the month's last day makes first later than last, and the deletes then match
  // nothing.
  if (closed.until().isValid() && first <= closed.until()) first = closed.until().addDays(1);
  return inTransaction(
      db,
      [&](QString *failure) {
        // The three steps are joined with &&, so the first that fails stops the rest and the
        // transaction is rolled back.
        return execBound(db, QStringLiteral("update seguros_clientes set nome = ? where codigo = 0"),
                         {QStringLiteral("N/I")}, failure) &&
               execBound(db,
                         QStringLiteral("delete from conta_produtor where data between ? and ? "
                                        "and historico like '%Pgto Com%' and credito = 0"),
                         {first, last}, failure) &&
               execBound(db,
                         QStringLiteral("delete from conta_produtor where data between ? and ? "
                                        "and historico like '%Encargos de produção%' and debito = 0"),
                         {first, last}, failure);
      },
      error);
}

bool openingBalance(QSqlDatabase db, int producer, const QDate &start, Money *opening, QString *error) {
  *opening = {};
  // No valid start: the opening stays zero and the call succeeds without a query.
  if (!start.isValid()) return true;
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("select coalesce(sum(%1), 0), coalesce(sum(%2), 0) from conta_produtor "
                                "force index (ix_conta_produtor_repasse_data) where repasse = ? and data < ?")
                     .arg(centavos(QStringLiteral("credito")), centavos(QStringLiteral("debito"))),
                 {producer, start}, error))
    return false;
  // No result row leaves the opening at zero and still succeeds.
  if (!q.next()) return true;
  // The sums are in centavos and each side is clamped at 0 before the subtraction: credits of 500
  // and debits summing to −100 give 500, not 600.
  const qint64 credits = std::max<qint64>(0, q.value(0).toLongLong());
  const qint64 debits = std::max<qint64>(0, q.value(1).toLongLong());
  *opening = Money::fromCentavos(credits - debits);
  return true;
}

bool computeBalance(QSqlDatabase db, const Filter &filter, Money *opening, QString *error) {
  Money start;
  if (opening) *opening = {};
  // Only one producer's account has a running balance, so a filter without a producer is refused.
  if (filter.producer.isNull()) {
    if (error) *error = QStringLiteral("Escolha um Produtor!");
    return false;
  }
  // The opening balance counts only with the period: without it the listing starts at the first entry.
  const QDate from = filter.start.isValid() && filter.end.isValid() ? filter.start : QDate();
  if (!openingBalance(db, filter.producer.toInt(), from, &start, error)) return false;
  const Statement where = conditions(filter);
  // The running total over exactly the listed entries in the listing's order, written in one pass.
  const QString sql =
      QStringLiteral(
          "update conta_produtor u join (select C.codigo, sum(%1 - %2) over (order by C.data, C.codigo) "
          "as corrido")
          .arg(centavos(QStringLiteral("C.credito")), centavos(QStringLiteral("C.debito"))) +
      fromOf(filter) + where.sql + QStringLiteral(") r on r.codigo = u.codigo set u.saldo = (? + r.corrido) / 100");
  QVariantList values = where.values;
  // The opening is bound last, as whole centavos, because its placeholder comes after the
  // conditions' placeholders.
  values << QVariant::fromValue<qlonglong>(start.centavos());
  if (!execBound(db, sql, values, error)) return false;
  // *opening is set only after the update succeeds; on any failure it stays zero.
  if (opening) *opening = start;
  return true;
}

Payment paymentOf(const QString &letterOrName) {
  // Only the first letter counts, in either case: "D" or "Dinheiro" is Cash, "T" or
  // "Transferência" is Transfer, "C" or "Cheque" is Cheque; any other text, including an empty
  // one, is None.
  const QString t = letterOrName.trimmed().toUpper();
  if (t.startsWith(u'D')) return Payment::Cash;
  if (t.startsWith(u'T')) return Payment::Transfer;
  if (t.startsWith(u'C')) return Payment::Cheque;
  return Payment::None;
}

QString paymentLetter(Payment payment) {
  switch (payment) {
    case Payment::Cash:
      return QStringLiteral("D");
    case Payment::Transfer:
      return QStringLiteral("T");
    case Payment::Cheque:
      return QStringLiteral("C");
    case Payment::None:
      break;
  }
  // None is stored as an empty `pgtoem`.
  return {};
}

bool save(QSqlDatabase db, const Entry &e, int *codigo, QString *error) {
  // An invalid date is refused with the same message as a missing producer.
  if (!e.date.isValid() || e.producer <= 0) {
    if (error) *error = QStringLiteral("Escolha um Produtor!");
    return false;
  }
  if (e.payment == Payment::Cheque && e.cheque.isNull()) {
    if (error) *error = QStringLiteral("Digite o Nº do Cheque");
    return false;
  }
  if ((e.payment == Payment::Transfer || e.payment == Payment::Cheque) && e.account.isEmpty()) {
    if (error) *error = QStringLiteral("Escolha a Conta Corrente");
    return false;
  }
  QString refusal;
  // The entry's date is checked against the closed period before the transaction opens; a refused
  // date writes nothing.
  if (!mayWriteDated(db, {e.date}, &refusal)) {
    if (error) *error = refusal;
    return false;
  }
  int newCode = 0;
  const bool ok = inTransaction(
      db,
      [&](QString *failure) {
        QSqlQuery q(db);
        // The producer's `apelido` feeds the audit text and the cash-flow description; a producer
        // that is not found aborts the save with its own message.
        if (!readOne(q, QStringLiteral("select apelido from fornecedores where codigo = ?"), {e.producer}, failure)) {
          if (failure->isEmpty()) *failure = QStringLiteral("Vendedor(a) não Localizado(a)");
          return false;
        }
        const QString apelido = q.value(0).toString();
        QVariant sale = 0;
        // The entry is linked to a sale only when both insurer and proposal are given; no matching
        // sale leaves `producao` 0, while a failed query aborts the save.
        if (!e.insurer.isNull() && !e.proposal.isEmpty()) {
          if (readOne(q, QStringLiteral("select codigo from seguros where seguradora = ? and proposta = ? limit 1"),
                      {e.insurer, e.proposal}, failure))
            sale = q.value(0);
          else if (!failure->isEmpty())
            return false;
        }
        const QVariant amount = e.value.toVariant();
        const QVariant zero(0.0);
        // `vendedor` and `repasse` both get the producer, the value goes to either credit or debit
        // with 0.0 on the other side, the description is cut to 50 characters, and an empty
        // policy, proposal, description or account is stored as null.
        if (!execBound(q,
                       QStringLiteral("insert into conta_produtor (data, segurado, seguradora, producao, vendedor, "
                                      "repasse, comissao, desconto, premio, taxa, parcelas, apolice, proposta, "
                                      "historico, corretora, credito, debito, pgtoem, ncheque, conta) "
                                      "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {e.date,
                        e.insured,
                        orZero(e.insurer),
                        sale,
                        e.producer,
                        e.producer,
                        e.commission,
                        e.discount,
                        e.premium,
                        e.fee,
                        e.installments,
                        e.policy.isEmpty() ? QVariant() : QVariant(e.policy),
                        e.proposal.isEmpty() ? QVariant() : QVariant(e.proposal),
                        e.description.isEmpty() ? QVariant() : QVariant(e.description.left(50)),
                        orZero(e.brokerage),
                        e.credit ? amount : zero,
                        e.credit ? zero : amount,
                        paymentLetter(e.payment),
                        e.cheque,
                        e.account.isEmpty() ? QVariant() : QVariant(e.account)},
                       failure))
          return false;
        // The new key is read right after the insert, before q runs another statement.
        newCode = q.lastInsertId().toInt();
        if (!Audit::write({.operacao = u'I',
                           .rotina = kRoutine,
                           .historico = (e.credit ? QStringLiteral("Crédito ") : QStringLiteral("Dédito ")) + apelido,
                           .favorecido = e.producer,
                           .valor = e.value,
                           .obs = e.description},
                          failure, db))
          return false;
        const QDate today = QDate::currentDate();
        const QString user = columnText(Session::instance().user(), 20);
        // A cheque becomes a payable issued and due on the entry's date, with the cheque number as
        // its document; returning here means no cash-flow row is written for it.
        if (e.payment == Payment::Cheque)
          return execBound(
              db,
              QStringLiteral("insert into docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor, "
                             "obs, operador, data_operacao, hora_operacao, vale) "
                             "values (?, 'N', 'CH', ?, ?, ?, ?, ?, ?, ?, ?, 'N')"),
              {e.producer, e.cheque.toString(), e.date, e.date, amount, e.description, user, today, hourNow()},
              failure);
        if (e.payment == Payment::Cash || e.payment == Payment::Transfer) {
          QString account = e.account;
          // Cash paid without an account chosen leaves the cash account of the parameters.
          if (account.isEmpty()) {
            if (readOne(q, QStringLiteral("select coalesce(nullif(contacaixa, ''), 'CX') from parametros limit 1"), {},
                        failure))
              account = q.value(0).toString();
            else if (!failure->isEmpty())
              return false;
            else
              account = QStringLiteral("CX");
          }
          // The cash-flow row takes the entry's date as its document in yyyyMMdd form.
          return execBound(db,
                           QStringLiteral("insert into financeiro (conta, data, doc, historico, tipo, debito, "
                                          "operador, data_operacao, hora_operacao) "
                                          "values (?, ?, ?, ?, 'D', ?, ?, ?, ?)"),
                           {account, e.date, e.date.toString(QStringLiteral("yyyyMMdd")),
                            QStringLiteral("Vlr ref pagto ") + apelido, amount, user, today, hourNow()},
                           failure);
        }
        // Payment::None writes only the entry and its audit row.
        return true;
      },
      error);
  // *codigo is set only when the whole transaction succeeded.
  if (ok && codigo) *codigo = newCode;
  return ok;
}

bool remove(QSqlDatabase db, int codigo, QString *error) {
  return inTransaction(
      db,
      [&](QString *failure) {
        QSqlQuery q(db);
        // "for update" locks the entry until the delete, and its date and amounts feed the checks
        // and the audit row.
        if (!readOne(q,
                     QStringLiteral("select C.credito, C.debito, coalesce(C.segurado, 0), P.nome, C.historico, "
                                    "C.data from conta_produtor C left join seguros_clientes P on P.codigo = C.segurado "
                                    "where C.codigo = ? for update"),
                     {codigo}, failure)) {
          if (failure->isEmpty()) *failure = QStringLiteral("Registros Inexistentes");
          return false;
        }
        // An entry dated inside the closed period cannot be deleted.
        if (!mayWriteDated(db, {storedDate(q.value(5))}, failure)) return false;
        const Money credit = Money::fromStored(q.value(0));
        const Money debit = Money::fromStored(q.value(1));
        // The audit value is the credit when it is above 0, else the debit when that is above 0,
        // else zero.
        const bool isCredit = credit > Money();
        const QString nome = q.value(3).toString().left(60);
        return Audit::execAudited(
            {.operacao = u'E',
             .rotina = kRoutine,
             .historico = (isCredit ? QStringLiteral("Crédito ") : QStringLiteral("Dédito ")) + nome,
             .favorecido = q.value(2).toInt(),
             .valor = isCredit          ? credit
                      : debit > Money() ? debit
                                        : Money(),
             .obs = q.value(4).toString()},
            QStringLiteral("delete from conta_produtor where codigo = ?"), {codigo}, failure, db);
      },
      error);
}

bool issueReceipt(QSqlDatabase db, const ReceiptRequest &r, Receipt *receipt, QString *error) {
  // A missing payment form is refused before any read or write.
  if (r.payment == Payment::None) {
    if (error) *error = QStringLiteral("Escolha a forma de Pagamento");
    return false;
  }
  QString words;
  // The amount in words is composed before the transaction, so a value that cannot be written in
  // words uses up no receipt number.
  if (!Receipts::amountInWords(r.value, &words, error)) return false;
  Receipt out;
  QString company;
  const bool ok = inTransaction(
      db,
      [&](QString *failure) {
        QSqlQuery q(db);
        if (!readOne(q, QStringLiteral("select razaosocial from parametros limit 1"), {}, failure)) {
          if (failure->isEmpty()) *failure = QStringLiteral("Parâmetros do sistema não cadastrados.");
          return false;
        }
        company = q.value(0).toString();
        if (!readOne(q, QStringLiteral("select apelido, cpf from fornecedores where codigo = ?"), {r.producer},
                     failure)) {
          if (failure->isEmpty()) *failure = QStringLiteral("Vendedor(a) não Localizado(a)");
          return false;
        }
        out.signature = q.value(0).toString();
        out.cpf = q.value(1).toString();
        // The number is used up only together with its audit row.
        return Receipts::takeNumber(db, &out.number, failure) &&
               Audit::write({.operacao = u'I',
                             .rotina = kReceiptRoutine,
                             .historico = QStringLiteral("Vlr ref pagto ") + out.signature,
                             .valor = r.value,
                             .obs = r.description},
                            failure, db);
      },
      error);
  if (!ok) return false;
  // A cheque's wording carries the number as given in the request, e.g. "CHEQUE Nº 123".
  const QString wording = r.payment == Payment::Cash       ? QStringLiteral("DINHEIRO")
                          : r.payment == Payment::Transfer ? QStringLiteral("TRANSFERÊNCIA BANCÁRIA")
                                                           : QStringLiteral("CHEQUE Nº ") + r.cheque;
  const QString value = r.value.toString();
  // The receipt is stamped with its number, value and date only after the transaction has
  // committed.
  Receipts::stamp(&out, out.number, r.value, r.today);
  out.body = QStringLiteral("Recebi da ") + company + QStringLiteral(", a importância de R$ ") + value +
             QStringLiteral(" (") + words + QStringLiteral("), ") + wording + QStringLiteral(",  referente a(o) ") +
             r.description;
  if (receipt) *receipt = out;
  return true;
}

bool producerDetails(QSqlDatabase db, int producer, ProducerDetails *d, QString *error) {
  *d = {};
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("select nome, apelido, banco, agencia, cc, tipocc from fornecedores where codigo = ?"),
                 {producer}, error))
    return false;
  if (q.next())
    *d = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
          q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
  return true;
}

}  // namespace Ledger
