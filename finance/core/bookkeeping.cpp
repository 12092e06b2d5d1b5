/*
 * Helpers shared by the finance screens that query and change documents, write to the financeiro
 * ledger and keep the centrocusto cost-centre rows. Conditions collects SQL terms and their bound
 * values side by side, so sumStatement and sumOf can total a column in centavos over the same
 * filter a consultation uses. lockRow, lockDocumentRow and changeLocked read a row inside a
 * transaction and check its payment date with mayWriteDated before running the caller's change.
 * documentLedgerRow, reversalOf and insertLedgerRow build and insert ledger rows, and insertShare
 * and removeShare add and remove cost-centre rows together with their audit rows.
 */
#include "finance/core/bookkeeping.h"

#include <QSqlQuery>

#include "data/audit.h"
#include "data/closedperiod.h"
#include "data/connection.h"
#include "data/likepattern.h"
#include "data/transaction.h"

namespace Bookkeeping {

// Each helper returns a null of a fixed type for an invalid date, an empty text or an absent
// amount, so the column is bound as SQL NULL.
QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
QVariant textOrNull(const QString &t) { return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t); }
QVariant amountOrNull(const std::optional<Money> &m) {
  return m ? m->toVariant() : QVariant(QMetaType(QMetaType::Double));
}

// Returns the first column of the first row, or empty text when there is no row; only a failed
// query returns false.
bool firstText(QSqlDatabase db, const QString &sql, const QVariant &key, QString *text, QString *error) {
  QSqlQuery q(db);
  if (!execBound(q, sql, {key}, error)) return false;
  *text = q.next() ? q.value(0).toString() : QString();
  return true;
}

// ---- the consultation ----

void Conditions::add(const QString &term, const QVariantList &v) {
  // Terms and values grow together and in order, so each ? in joined() lines up with its value. A
  // term adds as many values as it has placeholders, and Open adds none.
  terms << term;
  values << v;
}

void Conditions::addMode(Mode mode, const QDate &today, const QString &general) {
  switch (mode) {
    // Overdue and Upcoming split the unpaid documents at today: Overdue takes those due before it,
    // Upcoming those due today or later.
    case Mode::Overdue:
      add(QStringLiteral("D.pgto is null and D.vencto < ?"), {today});
      break;
    case Mode::Upcoming:
      add(QStringLiteral("D.pgto is null and D.vencto >= ?"), {today});
      break;
    case Mode::Open:
      add(QStringLiteral("D.pgto is null"), {});
      break;
    // `general` is added with no values, so it must hold no placeholders.
    case Mode::General:
      add(general, {});
      break;
  }
}

void Conditions::addPrefix(const QString &column, const QString &typed) {
  // Empty input adds no term and leaves the column unfiltered.
  if (typed.isEmpty()) return;
  // The contains pattern without its leading wildcard.
  add(LikePattern::condition(column), {LikePattern::contains(typed).mid(1)});
}

void Conditions::addPeriod(const QString &column, const QDate &start, const QDate &end) {
  // Only a full period filters, with both ends included; if either date is missing, nothing is
  // added.
  if (start.isValid() && end.isValid()) add(column + QStringLiteral(" between ? and ?"), {start, end});
}

void Conditions::addKey(const QString &column, const QVariant &key) {
  // The key is bound as an int; a null or invalid key adds no term.
  if (!key.isNull() && key.isValid()) add(column + QStringLiteral(" = ?"), {key.toInt()});
}

QString Conditions::joined() const { return terms.join(QStringLiteral(" and ")); }

Statement sumStatement(const QString &column, const QString &from, const Conditions &c) {
  // Summing round(column * 100) totals whole centavos: amounts of 10.50 and 2.25 give 1275.
  return {QStringLiteral("select sum(round(") + column + QStringLiteral(" * 100)) as centavos from ") + from +
              QStringLiteral(" where ") + c.joined(),
          c.values};
}

bool sumOf(QSqlDatabase db, const Statement &s, Money *sum, QString *error) {
  QSqlQuery q(db);
  // A filter that matches no rows sums to NULL, which gives zero.
  if (!execBound(q, s.sql, s.values, error)) return false;
  *sum = q.next() && !q.value(0).isNull() ? Money::fromCentavos(q.value(0).toLongLong()) : Money();
  return true;
}

// Zero and negative totals show as blank.
QString totalText(Money sum) { return sum > Money() ? sum.toString() : QString(); }

QString totalCaption(Mode mode) {
  switch (mode) {
    case Mode::Overdue:
      return QStringLiteral("Vencidos R$");
    case Mode::Upcoming:
      return QStringLiteral("À Vencer R$");
    case Mode::Open:
      return QStringLiteral("Em Aberto R$");
    case Mode::General:
      break;
  }
  // General and any other mode show "Total R$".
  return QStringLiteral("Total R$");
}

// `sql` selects the row by `key`; when nothing comes back, the caller's notFound text becomes the
// error.
bool lockRow(QSqlDatabase db, const QString &sql, int key, const QString &notFound, QSqlRecord *row,
             QString *error) {
  QSqlQuery q(db);
  if (!execBound(q, sql, {key}, error)) return false;
  if (!q.next()) {
    *error = notFound;
    return false;
  }
  *row = q.record();
  return true;
}

bool lockDocumentRow(QSqlDatabase db, const QString &sql, int key, const QString &notFound, QSqlRecord *row,
                     QString *error) {
  // The row's pgto goes to mayWriteDated, and a failure there stops the change before it starts.
  return lockRow(db, sql, key, notFound, row, error) && mayWriteDated(db, {storedDate(row->value("pgto"))}, error);
}

bool changeLocked(QSqlDatabase db, const QString &lockSql, int key, const QString &notFound,
                  const std::function<bool(const QSqlRecord &, QString *)> &change, QString *error, bool retried) {
  // Lock, check and change run in one transaction; with `retried`, the whole of it goes through
  // inRetriedTransaction instead.
  const auto work = [&](QString *err) {
    QSqlRecord row;
    return lockDocumentRow(db, lockSql, key, notFound, &row, err) && change(row, err);
  };
  return retried ? inRetriedTransaction(db, work, error) : inTransaction(db, work, error);
}

// ---- settling a document ----

Money remainderOf(Money owed, Money paid) { return owed - paid; }

bool settlementComplete(const QString &conta, const QString &planoconta, const QDate &pgto, Money paid) {
  // A settlement needs an account, a chart account, a valid payment date and an amount above zero;
  // a paid amount of 0 is incomplete.
  return !conta.isEmpty() && !planoconta.isEmpty() && pgto.isValid() && paid > Money();
}

bool stillOpen(const QSqlRecord &row, const QString &alreadySettled, QString *error) {
  // A NULL pgto reads as an invalid date, which means the document is still open.
  if (!storedDate(row.value("pgto")).isValid()) return true;
  *error = alreadySettled;
  return false;
}

bool stillSettled(const QSqlRecord &row, const QString &alreadyOpen, QDate *pgto, QString *error) {
  *pgto = storedDate(row.value("pgto"));
  if (pgto->isValid()) return true;
  *error = alreadyOpen;
  return false;
}

// ---- the cash-flow ledger ----

void LedgerRow::stamp(const QString &user, const QDate &date, const QTime &time) {
  operador = user;
  dataOperacao = date;
  // Times are written as, for example, 14:05:09.
  horaOperacao = time.toString(QStringLiteral("HH:mm:ss"));
}

bool insertLedgerRow(QSqlDatabase db, const LedgerRow &r, int *codigo, QString *error) {
  // A credit puts the amount in credito and a typed NULL in debito, and a debit does the reverse;
  // tipo is "C" or "D" to match.
  const QVariant amount = r.valor.toVariant();
  const QVariant none = QVariant(QMetaType(QMetaType::Double));
  // Invalid variants become a typed NULL.
  auto orNull = [](const QVariant &v, QMetaType::Type type) { return v.isValid() ? v : QVariant(QMetaType(type)); };
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("insert into financeiro (conta, data, doc, docorigem, historico, planoconta, tipo, "
                                "credito, debito, operador, data_operacao, hora_operacao) "
                                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {r.conta, r.data, orNull(r.doc, QMetaType::QString), orNull(r.docorigem, QMetaType::QString),
                  orNull(r.historico, QMetaType::QString), orNull(r.planoconta, QMetaType::QString),
                  r.credit ? QStringLiteral("C") : QStringLiteral("D"), r.credit ? amount : none,
                  r.credit ? none : amount, orNull(r.operador, QMetaType::QString),
                  orNull(r.dataOperacao, QMetaType::QDate), orNull(r.horaOperacao, QMetaType::QString)},
                 error))
    return false;
  // A null codigo skips returning the new key.
  if (codigo) *codigo = q.lastInsertId().toInt();
  return true;
}

LedgerRow documentLedgerRow(const QString &conta, const QDate &data, const QString &doc, const QString &docorigem,
                            const QString &historico, const QVariant &planoconta, bool credit, Money valor) {
  // doc, docorigem and historico go through columnText with the ledger's widths, and an empty
  // docorigem is stored as NULL.
  return {.conta = conta,
          .data = data,
          .doc = columnText(doc, kLedgerDocWidth),
          .docorigem = textOrNull(columnText(docorigem, kLedgerDocWidth)),
          .historico = columnText(historico, kLedgerHistoryWidth),
          .planoconta = planoconta,
          .credit = credit,
          .valor = valor};
}

LedgerRow reversalOf(const QSqlRecord &row, const QDate &pgto, const QString &historico, bool credit, Money valor) {
  // The reversal keeps the row's account, documents and chart account but is dated at `pgto`; an
  // empty chart account becomes NULL.
  return documentLedgerRow(row.value("conta").toString(), pgto, row.value("doc").toString(),
                           row.value("docorigem").toString(), historico,
                           textOrNull(row.value("planoconta").toString()), credit, valor);
}

// ---- cost-centre shares ----

bool insertShare(QSqlDatabase db, const ShareRow &s, const AuditEntry &audit, int *codigo, QString *error) {
  const QVariant amount = s.valor.toVariant();
  const QVariant none = QVariant(QMetaType(QMetaType::Double));
  QSqlQuery q(db);
  // A receipt ("R") goes in entrada and a payment ("P") in saida, with the other side NULL; an
  // invalid favorecido or documento is stored as NULL.
  if (!execBound(q,
                 QStringLiteral("insert into centrocusto (sigla_transp, data, historico, tipo, entrada, saida, "
                                "favorecido, documento) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {s.sigla, s.data, s.historico, s.receipt ? QStringLiteral("R") : QStringLiteral("P"),
                  s.receipt ? amount : none, s.receipt ? none : amount,
                  s.favorecido.isValid() ? s.favorecido : QVariant(QMetaType(QMetaType::Int)),
                  s.documento.isValid() ? s.documento : QVariant(QMetaType(QMetaType::QString))},
                 error))
    return false;
  if (codigo) *codigo = q.lastInsertId().toInt();
  AuditEntry entry = audit;
  // The audit's routine is replaced with kShareRoutine, whatever the caller set.
  entry.rotina = kShareRoutine;
  return Audit::write(entry, error, db);
}

bool removeShare(QSqlDatabase db, int codigo, const QString &reason, const QString &notFound, QString *error) {
  return inTransaction(
      db,
      [&](QString *err) {
        QSqlRecord row;
        if (!lockRow(db,
                     QStringLiteral("select sigla_transp, historico, entrada, saida from centrocusto "
                                    "where codigo = ? for update"),
                     codigo, notFound, &row, err))
          return false;
        // The amount is taken from saida unless saida is NULL, in which case it comes from
        // entrada; so a receipt row reports its entrada.
        const Money valor = Money::fromStored(row.value(row.value("saida").isNull() ? "entrada" : "saida"));
        // The delete and its audit run through execAudited inside the same transaction as the
        // lock.
        return Audit::execAudited({.operacao = u'E',
                                   .rotina = kShareRoutine,
                                   .historico = row.value("sigla_transp").toString() + QStringLiteral(" - ") +
                                                row.value("historico").toString(),
                                   .valor = valor,
                                   .obs = reason},
                                  QStringLiteral("delete from centrocusto where codigo = ?"), {codigo}, err, db);
      },
      error);
}

}  // namespace Bookkeeping
