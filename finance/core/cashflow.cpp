/*
 * Carries out the ledger commands the entry panel issues. A typed entry is first normalised
 * (trimmed, case-folded, cut to its columns) and checked, before any transaction opens. insert
 * then writes the entry and, with a contra account, its counter-entry, and ties the two through
 * contrapartida. update and remove first lock the row and its counter-entry with lockPair, then
 * change both the same way, each row with its audit row, inside inRetriedTransaction. The
 * consultation builds Statements with bound values for the caller to run, and cost-centre shares
 * go through Bookkeeping's share helpers.
 */
#include "finance/core/cashflow.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "data/audit.h"
#include "data/closedperiod.h"
#include "data/connection.h"
#include "data/likepattern.h"
#include "data/session.h"
#include "data/transaction.h"

namespace CashFlow {

namespace {

using Bookkeeping::textOrNull;
// Bound, through creditOf and debitOf, to the amount column that the entry's side leaves empty; it
// is typed as a double.
const QVariant kNoAmount = QVariant(QMetaType(QMetaType::Double));

// The entry's texts cut to their columns, the chart code in lower case as the chart keeps it.
Entry normalised(Entry e) {
  // Each text is trimmed before it is cut, so leading blanks do not use up the width; for example
  // " abc " is kept as "ABC".
  e.conta = columnText(e.conta.trimmed().toUpper(), kContaWidth);
  e.doc = columnText(e.doc.trimmed().toUpper(), kDocWidth);
  e.docorigem = columnText(e.docorigem.trimmed().toUpper(), kDocWidth);
  e.historico = columnText(e.historico.trimmed().toUpper(), kHistoryWidth);
  e.planoconta = columnText(e.planoconta.trimmed().toLower(), kChartWidth);
  return e;
}

// The opposite side of a transfer: the same movement in `conta` the other way.
Entry counterOf(const Entry &e, const QString &conta) {
  // Date, document, origin, history, chart code and value are copied unchanged; only the account
  // and the side differ. For example, a credit of 100,00 in account A with contra B gives a debit
  // of 100,00 in B.
  Entry c = e;
  c.conta = conta;
  c.credit = !e.credit;
  return c;
}

AuditEntry auditOf(QChar operacao, const Entry &e, const QString &obs) {
  // The audit row of a ledger entry names no supplier, so favorecido is 0.
  return {.operacao = operacao,
          .rotina = kRoutine,
          .historico = auditHistory(e.conta, e.doc, e.historico),
          .favorecido = 0,
          .valor = e.valor,
          .obs = obs};
}

// The amount columns of a row: the value on its side, the other one null.
QVariant creditOf(const Entry &e) { return e.credit ? e.valor.toVariant() : kNoAmount; }
QVariant debitOf(const Entry &e) { return e.credit ? kNoAmount : e.valor.toVariant(); }

// Writes one ledger row stamped with the operator, date and time, then its 'I' audit row on the
// same connection. Both run inside the caller's transaction.
bool insertRow(QSqlDatabase db, const Entry &e, const Stamp &stamp, int *codigo, QString *error) {
  Bookkeeping::LedgerRow row{.conta = e.conta,
                             .data = e.data,
                             .doc = textOrNull(e.doc),
                             .docorigem = textOrNull(e.docorigem),
                             .historico = textOrNull(e.historico),
                             .planoconta = textOrNull(e.planoconta),
                             .credit = e.credit,
                             .valor = e.valor};
  row.stamp(stamp.operador, stamp.today, stamp.now);
  return Bookkeeping::insertLedgerRow(db, row, codigo, error) &&
         Audit::write(auditOf(u'I', e, auditObs(e)), error, db);
}

// Rebuilds an Entry from a stored row. The amount comes from the column of its side: tipo "C"
// reads credito and any other tipo reads debito. remove uses it for the audit rows and load for
// the panel.
Entry entryOf(const QSqlRecord &r) {
  Entry e;
  e.conta = r.value("conta").toString();
  e.data = storedDate(r.value("data"));
  e.doc = r.value("doc").toString();
  e.docorigem = r.value("docorigem").toString();
  e.historico = r.value("historico").toString();
  e.planoconta = r.value("planoconta").toString();
  e.credit = r.value("tipo").toString() == QStringLiteral("C");
  e.valor = Money::fromStored(r.value(e.credit ? "credito" : "debito"));
  return e;
}

// The row and, for a side of a transfer, its counter-entry, locked until the transaction ends, in key
// order so that two workstations at the two sides of one transfer wait for each other instead of
// deadlocking. False with kRowGone when the row is gone, and with the refusal when either side is dated in
// the closed period (every command that locks them goes on to change them).
bool lockPair(QSqlDatabase db, int codigo, QSqlRecord *row, QSqlRecord *other, QString *error) {
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("select F.* from financeiro F where F.codigo = ? "
                                "or F.codigo = (select contrapartida from financeiro where codigo = ?) "
                                "order by F.codigo for update"),
                 {codigo, codigo}, error))
    return false;
  *row = QSqlRecord();
  *other = QSqlRecord();
  // The rows are told apart by key: the one equal to codigo is the row itself, and any other is
  // its counter-entry.
  while (q.next()) {
    if (q.value("codigo").toInt() == codigo)
      *row = q.record();
    else
      *other = q.record();
  }
  if (row->isEmpty()) {
    *error = kRowGone;
    return false;
  }
  // A counter-entry that no longer names this row (tied elsewhere by hand) is left alone.
  if (!other->isEmpty() && other->value("contrapartida").toInt() != codigo) *other = QSqlRecord();
  // The dates are checked after the lock, so they are the stored ones, and no other workstation
  // can change them before this transaction ends.
  return mayWriteDated(db, {storedDate(row->value("data")), storedDate(other->value("data"))}, error);
}

// Besides invalid dates, any year before 1900 is refused.
bool validDate(const QDate &d) { return d.isValid() && d.year() >= 1900; }

// Returns true when the entry is refused, with the message in *error. The date is checked first,
// so an entry with both a bad date and a bad value reports the date. A value of zero or below is
// refused.
bool refuseBadEntry(const Entry &e, QString *error) {
  if (!validDate(e.data)) {
    *error = kInvalidDate;
    return true;
  }
  if (e.valor <= Money()) {
    *error = kInvalidValue;
    return true;
  }
  return false;
}

// False both on a failed query and on an unknown account. Only the unknown account sets
// kAccountNotFound; a failed query keeps accountName's message.
bool accountExists(QSqlDatabase db, const QString &conta, QString *error) {
  QString name;
  bool found = false;
  if (!accountName(db, conta, &name, &found, error)) return false;
  if (!found) *error = kAccountNotFound;
  return found;
}

}  // namespace

// Only the operator is filled in; the date and time keep the member defaults, which are taken when
// the Stamp is built.
Stamp Stamp::current() { return {.operador = Session::instance().user()}; }

// For example, conta "CX", doc "123" and history "PAGTO" give "CX - 123 PAGTO", cut to
// Audit::kHistoricoWidth.
QString auditHistory(const QString &conta, const QString &doc, const QString &historico) {
  return (conta + QStringLiteral(" - ") + doc + u' ' + historico).left(Audit::kHistoricoWidth);
}

QString auditObs(const Entry &e) {
  return e.tipo() + u' ' + e.data.toString(QStringLiteral("dd/MM/yyyy")) + u' ' + e.planoconta;
}

QString transferDocument(const QDateTime &when) {
  return when.toString(QStringLiteral("ddMMyy hhmmss"));
}

// The code is trimmed and upper-cased, so typed case does not matter. An unknown account returns
// true, with found false and an empty name; only a failed query returns false.
bool accountName(QSqlDatabase db, const QString &conta, QString *descricao, bool *found, QString *error) {
  QSqlQuery q(db);
  if (!execBound(q, QStringLiteral("select descricao from contascorrente where conta = ?"),
                 {conta.trimmed().toUpper()}, error))
    return false;
  *found = q.next();
  *descricao = *found ? q.value(0).toString() : QString();
  return true;
}

bool insert(QSqlDatabase db, const Entry &typed, const QString &contraTyped, Saved *saved, QString *error,
            const Stamp &stamp) {
  const Entry e = normalised(typed);
  const QString contra = contraTyped.trimmed().toUpper();
  // Tested on the normalised document, so a document of blanks alone counts as missing.
  if (!contra.isEmpty() && e.doc.isEmpty()) {
    *error = kContraNeedsDoc;
    return false;
  }
  if (refuseBadEntry(e, error)) return false;
  // Only the entry's date is checked, because the counter-entry takes the same date.
  if (!mayWriteDated(db, {e.data}, error)) return false;
  if (!accountExists(db, e.conta, error)) return false;
  if (!contra.isEmpty() && !accountExists(db, contra, error)) return false;
  Saved done;
  if (!inRetriedTransaction(
          db,
          [&](QString *err) {
            // Reset on every attempt, so a retry after a deadlock does not keep keys from an
            // attempt that was rolled back.
            done = Saved{};
            if (!insertRow(db, e, stamp, &done.codigo, err)) return false;
            if (contra.isEmpty()) return true;
            if (!insertRow(db, counterOf(e, contra), stamp, &done.contrapartida, err)) return false;
            // One statement ties the pair both ways. With keys 10 and 11, the case gives row 10
            // contrapartida 11 and row 11 contrapartida 10.
            return execBound(db,
                             QStringLiteral("update financeiro set contrapartida = case codigo when ? then ? else ? "
                                            "end where codigo in (?, ?)"),
                             {done.codigo, done.contrapartida, done.codigo, done.codigo, done.contrapartida}, err);
          },
          error))
    return false;
  *saved = done;
  return true;
}

bool update(QSqlDatabase db, int codigo, const Entry &typed, QString *error) {
  const Entry e = normalised(typed);
  if (refuseBadEntry(e, error)) return false;
  if (!mayWriteDated(db, {e.data}, error)) return false;
  if (!accountExists(db, e.conta, error)) return false;
  // Besides the typed fields, each row written here gets empresa 0 and an empty centrocusto.
  const QString sql = QStringLiteral(
      "update financeiro set empresa = 0, conta = ?, data = ?, doc = ?, docorigem = ?, historico = ?, "
      "planoconta = ?, centrocusto = '', tipo = ?, credito = ?, debito = ? where codigo = ?");
  // The same statement serves the row and its counter-entry, and each write is followed by its own
  // 'A' audit row.
  auto write = [&](int key, const Entry &row, QString *err) {
    return execBound(db, sql,
                     {row.conta, row.data, textOrNull(row.doc), textOrNull(row.docorigem), textOrNull(row.historico),
                      textOrNull(row.planoconta), row.tipo(), creditOf(row), debitOf(row), key},
                     err) &&
           Audit::write(auditOf(u'A', row, auditObs(row)), err, db);
  };
  return inRetriedTransaction(
      db,
      [&](QString *err) {
        QSqlRecord row, other;
        // The counter-entry comes from the lock, so it is the row tied to this one at this moment,
        // not the one the panel loaded.
        if (!lockPair(db, codigo, &row, &other, err)) return false;
        if (!write(codigo, e, err)) return false;
        if (other.isEmpty()) return true;
        // The counter-entry keeps its own account and takes the opposite side of the new entry.
        // For example, if the row becomes a credit of 50,00 in A, its counter in B becomes a debit
        // of 50,00.
        return write(other.value("codigo").toInt(), counterOf(e, other.value("conta").toString()), err);
      },
      error);
}

bool remove(QSqlDatabase db, int codigo, const QString &reason, int *removed, QString *error) {
  int count = 0;
  if (!inRetriedTransaction(
          db,
          [&](QString *err) {
            // Reset on every attempt so that a retried transaction does not count twice.
            count = 0;
            QSqlRecord row, other;
            if (!lockPair(db, codigo, &row, &other, err)) return false;
            // The row goes first, then its counter-entry when there is one. Each audit row is
            // built from the stored row and carries the user's reason as obs.
            for (const QSqlRecord &r : {row, other}) {
              if (r.isEmpty()) continue;
              if (!Audit::execAudited(auditOf(u'E', entryOf(r), reason),
                                      QStringLiteral("delete from financeiro where codigo = ?"),
                                      {r.value("codigo")}, err, db))
                return false;
              ++count;
            }
            return true;
          },
          error))
    return false;
  // removed may be null when the caller does not need the count.
  if (removed) *removed = count;
  return true;
}

bool mayFilter(const Filter &f, QString *error) {
  // Cleared first, so an empty message tells a silent false (a missing date) apart from a refusal.
  error->clear();
  if (!f.start.isValid() || !f.end.isValid()) return false;
  if (f.end < f.start) {
    *error = kEndBeforeStart;
    return false;
  }
  return true;
}

Statement listing(const Filter &f) {
  Statement s{QStringLiteral("select F.codigo, F.conta, F.data, F.doc, F.docorigem, F.historico, F.credito, "
                             "F.debito, F.tipo from financeiro F where F.data between ? and ?"),
              {f.start, f.end}};
  // The account must match exactly, after trimming and upper-casing. The history text goes to
  // LikePattern as typed, untrimmed.
  if (!f.conta.trimmed().isEmpty()) {
    s.sql += QStringLiteral(" and F.conta = ?");
    s.values << f.conta.trimmed().toUpper();
  }
  if (!f.historico.isEmpty()) {
    s.sql += QStringLiteral(" and ") + LikePattern::condition(QStringLiteral("F.historico"));
    s.values << LikePattern::contains(f.historico);
  }
  s.sql += QStringLiteral(" order by F.data, F.tipo, F.doc, F.codigo");
  return s;
}

bool histories(QSqlDatabase db, QStringList *list, QString *error) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  // Grouping gives each distinct history once, and null and empty histories are left out.
  if (!execBound(q,
                 QStringLiteral("select historico from financeiro where historico is not null and historico <> '' "
                                "group by historico"),
                 {}, error))
    return false;
  list->clear();
  while (q.next()) *list << q.value(0).toString();
  return true;
}

bool load(QSqlDatabase db, int codigo, Row *row, QString *error) {
  QSqlQuery q(db);
  // Left joins, so a row whose account or chart code is missing from its table still loads, with
  // an empty description.
  if (!execBound(q,
                 QStringLiteral("select F.*, C.descricao as contadescricao, P.descricao as planodescricao "
                                "from financeiro F left join contascorrente C on C.conta = F.conta "
                                "left join planocontas P on P.codigo = F.planoconta where F.codigo = ?"),
                 {codigo}, error))
    return false;
  if (!q.next()) {
    *error = kRowGone;
    return false;
  }
  *row = Row{};
  row->codigo = codigo;
  row->entry = entryOf(q.record());
  // A row that is not part of a transfer has a NULL contrapartida, which reads as 0.
  row->contrapartida = q.value("contrapartida").toInt();
  row->contaDescricao = q.value("contadescricao").toString();
  row->planoDescricao = q.value("planodescricao").toString();
  return true;
}

Statement shares(const Entry &e) {
  // The document is trimmed and upper-cased as the ledger stores it. The tipo picks receipts "R"
  // for a credit and payments "P" for a debit.
  return {QStringLiteral("select codigo, sigla_transp, data, historico, entrada, saida from centrocusto "
                         "where documento = ? and data = ? and tipo = ? order by codigo"),
          {e.doc.trimmed().toUpper(), e.data, e.credit ? QStringLiteral("R") : QStringLiteral("P")}};
}

bool addShare(QSqlDatabase db, const Entry &typed, const Share &share, int *codigo, QString *error) {
  const Entry e = normalised(typed);
  const QString sigla = share.sigla.trimmed().toUpper();
  // The code is tested before it is cut to two characters, and a value of zero or below is
  // refused.
  if (sigla.isEmpty() || share.valor <= Money()) {
    *error = kShareIncomplete;
    return false;
  }
  if (!validDate(e.data)) {
    *error = kInvalidDate;
    return false;
  }
  int done = 0;
  // Runs in a plain inTransaction, not the retried one. The audit history is the code, " - " and
  // the entry's history.
  if (!inTransaction(
          db,
          [&](QString *err) {
            return Bookkeeping::insertShare(db,
                                            {.sigla = columnText(sigla, 2),
                                             .data = e.data,
                                             .historico = e.historico,
                                             .receipt = e.credit,
                                             .valor = share.valor,
                                             .documento = textOrNull(e.doc)},
                                            {.operacao = u'I',
                                             .historico = sigla + QStringLiteral(" - ") + e.historico,
                                             .valor = share.valor},
                                            &done, err);
          },
          error))
    return false;
  if (codigo) *codigo = done;
  return true;
}

bool removeShare(QSqlDatabase db, int codigo, const QString &reason, QString *error) {
  // A share already deleted elsewhere reports kRowGone.
  return Bookkeeping::removeShare(db, codigo, reason, kRowGone, error);
}

}  // namespace CashFlow
