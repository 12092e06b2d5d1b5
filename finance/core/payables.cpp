/*
 * Implements the bills-to-pay commands on docpagar and the consultation over it. Insert opens its
 * own transaction. Update, remove, authorisation, payment, cancellation and cost-centre shares go
 * through changeBill, which locks the bill's row joined to its supplier's name and hands that row
 * to a callback that writes the change and its audit row. Payment and cancellation also book the
 * matching cash-flow ledger row, so the bill, its audit and its money change together. The
 * consultation builds one set of conditions that both the listing and its total use.
 */
#include "finance/core/payables.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "data/audit.h"
#include "data/closedperiod.h"
#include "data/connection.h"
#include "data/likepattern.h"
#include "data/session.h"
#include "data/transaction.h"
#include "finance/core/documentnumbers.h"

namespace Payables {

namespace {

// Payment checks the remainder's document number against this width before anything is written.
constexpr int kDocWidth = 15;             // docpagar.doc
// historyOf cuts the bill's audit text to this many characters.
constexpr int kAuditHistoryWidth = 70;    // the bill's text in its audit row

using Bookkeeping::amountOrNull;
using Bookkeeping::dateOrNull;
using Bookkeeping::textOrNull;
// A null or invalid value becomes a null of type double rather than an untyped invalid variant;
// any other value is bound as it stands.
QVariant numberOrNull(const QVariant &v) {
  return v.isNull() || !v.isValid() ? QVariant(QMetaType(QMetaType::Double)) : v;
}
// The same as numberOrNull, typed int, for banco and cheque.
QVariant intOrNull(const QVariant &v) { return v.isNull() || !v.isValid() ? QVariant(QMetaType(QMetaType::Int)) : v; }
// A NULL column stays nullopt, so an empty amount is kept apart from a stored zero.
std::optional<Money> storedAmount(const QVariant &v) {
  if (v.isNull()) return std::nullopt;
  return Money::fromStored(v);
}

// For example, "NF10" and "FORNECEDOR X" give "NF10 FORNECEDOR X", cut to 70 characters.
QString historyOf(const QString &doc, const QString &name) { return (doc + u' ' + name).left(kAuditHistoryWidth); }

// Insert and update read the name inside their transaction, before writing, so a failed read stops
// the command before any row is touched.
bool supplierName(QSqlDatabase db, int fornecedor, QString *name, QString *error) {
  return Bookkeeping::firstText(db, QStringLiteral("select nome from fornecedores where codigo = ?"), fornecedor, name,
                                error);
}

// A command on the bill as it stands, locked until the transaction ends: false with kNotFound when it is
// gone, or refused when it is settled in the closed period.
bool changeBill(QSqlDatabase db, int cod, const std::function<bool(const QSqlRecord &row, QString *error)> &change,
                QString *error, bool retried = false) {
  // The select joins the supplier's name, so every callback can build its audit text from the
  // locked row without a second query.
  return Bookkeeping::changeLocked(db,
                                   QStringLiteral("select D.*, F.nome as fornecedornome from docpagar D left join "
                                                  "fornecedores F on F.codigo = D.fornecedor where D.cod = ? for update"),
                                   cod, kNotFound, change, error, retried);
}

// The audit text, the payee and the bill number come from the stored row, not from the typed
// fields; obs carries the reason or the payment note.
AuditEntry auditOf(QChar operacao, const QSqlRecord &row, Money valor, const QString &obs) {
  return {.operacao = operacao,
          .rotina = kRoutine,
          .historico = historyOf(row.value("doc").toString(), row.value("fornecedornome").toString()),
          .favorecido = row.value("fornecedor").toInt(),
          .valor = valor,
          .obs = obs};
}

// The audit row of a bill as typed: its number and supplier's name, the supplier, the amount.
AuditEntry typedAudit(QChar operacao, const BillFields &f, const QString &supplier) {
  // The number is trimmed and uppercased the same way billValues stores it, so the audit text
  // names the bill as saved. An empty valor is audited as zero.
  return {.operacao = operacao,
          .rotina = kRoutine,
          .historico = historyOf(f.doc.trimmed().toUpper(), supplier),
          .favorecido = f.fornecedor,
          .valor = f.valor.value_or(Money())};
}

// The bound values of a bill's typed columns, in the order of kBillColumns.
const QString kBillColumns = QStringLiteral(
    "fornecedor, fixa, tipo, doc, emissao, vencto, valor, localcob, vlrjuros, percjuros, multa, descontopgto, pgtoI, "
    "banco, ag, contacorrente, cheque, obs, vale");
// There are 19 values, in the same order as kBillColumns. Insert repeats "?, " 19 times and update
// splits the column list, so any new column must be added in both places and the count changed.
// Flags are stored as "S"/"N", tipo is cut to two characters, and empty values become typed NULLs.
QVariantList billValues(const BillFields &f) {
  return {f.fornecedor,
          f.fixa ? QStringLiteral("S") : QStringLiteral("N"),
          f.tipo.left(2),
          f.doc.trimmed().toUpper(),
          dateOrNull(f.emissao),
          dateOrNull(f.vencto),
          amountOrNull(f.valor),
          textOrNull(f.localcob.toUpper()),
          amountOrNull(f.vlrjuros),
          numberOrNull(f.percjuros),
          numberOrNull(f.multa),
          amountOrNull(f.descontopgto),
          dateOrNull(f.pgtoI),
          intOrNull(f.banco),
          textOrNull(f.ag),
          textOrNull(f.contacorrente),
          intOrNull(f.cheque),
          textOrNull(f.obs),
          f.vale ? QStringLiteral("S") : QStringLiteral("N")};
}

}  // namespace

// For example, a number 16 characters long gives this message with 15 as the limit.
QString remainderTooLong(const QString &number) {
  return QStringLiteral("O número do documento restante (%1) passa de %2 caracteres: baixa não efetuada.")
      .arg(number)
      .arg(kDocWidth);
}

// The checks run in order and the first failure is returned. A valor of zero passes, and only an
// empty one is refused. A due date one day before the issue date gives kLateDue.
QString check(const BillFields &f) {
  if (f.fornecedor <= 0 || !f.emissao.isValid() || !f.vencto.isValid() || !f.valor) return kRequired;
  if (f.tipo.trimmed().isEmpty() || f.doc.trimmed().isEmpty()) return kRequiredTypeDoc;
  if (f.vencto < f.emissao) return kLateDue;
  return {};
}

// Left joins keep a bill whose supplier or current account is missing; only the joined names come
// back empty. If no row is found, the result is kNotFound and *b is left untouched.
bool load(QSqlDatabase db, int cod, Bill *b, QString *error) {
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("select D.*, F.nome as fornecedornome, CC.descricao as contadescricao "
                                "from docpagar D left join fornecedores F on F.codigo = D.fornecedor "
                                "left join contascorrente CC on CC.conta = D.conta where D.cod = ?"),
                 {cod}, error))
    return false;
  if (!q.next()) {
    *error = kNotFound;
    return false;
  }
  *b = Bill{};
  b->cod = q.value("cod").toInt();
  BillFields &f = b->fields;
  f.fornecedor = q.value("fornecedor").toInt();
  // Only "S" is true; any other stored value, NULL included, reads as false.
  f.fixa = q.value("fixa").toString() == u"S";
  f.tipo = q.value("tipo").toString();
  f.doc = q.value("doc").toString();
  f.emissao = storedDate(q.value("emissao"));
  f.vencto = storedDate(q.value("vencto"));
  f.valor = storedAmount(q.value("valor"));
  f.localcob = q.value("localcob").toString();
  f.vlrjuros = storedAmount(q.value("vlrjuros"));
  // percjuros, multa, banco and cheque stay raw QVariants, so a NULL survives the round trip
  // through numberOrNull and intOrNull on the next save.
  f.percjuros = q.value("percjuros");
  f.multa = q.value("multa");
  f.descontopgto = storedAmount(q.value("descontopgto"));
  f.pgtoI = storedDate(q.value("pgtoI"));
  f.obs = q.value("obs").toString();
  f.banco = q.value("banco");
  f.ag = q.value("ag").toString();
  f.contacorrente = q.value("contacorrente").toString();
  f.cheque = q.value("cheque");
  f.vale = q.value("vale").toString() == u"S";
  b->fornecedorNome = q.value("fornecedornome").toString();
  b->conta = q.value("conta").toString();
  b->contaDescricao = q.value("contadescricao").toString();
  b->planoconta = q.value("planoconta").toString();
  b->pgto = storedDate(q.value("pgto"));
  b->valorpago = storedAmount(q.value("valorpago"));
  b->juros = storedAmount(q.value("juros"));
  b->desconto = storedAmount(q.value("desconto"));
  b->docorigem = q.value("docorigem").toString();
  b->pagtoem = q.value("pagtoem").toString();
  b->autorizado = q.value("autorizado").toString();
  return true;
}

// The number is compared in the trimmed, uppercased form that insert stores, so " nf10" finds
// "NF10". *found is set only when the query ran.
bool exists(QSqlDatabase db, int fornecedor, const QString &doc, bool *found, QString *error) {
  QSqlQuery q(db);
  if (!execBound(q, QStringLiteral("select 1 from docpagar where fornecedor = ? and doc = ? limit 1"),
                 {fornecedor, doc.trimmed().toUpper()}, error))
    return false;
  *found = q.next();
  return true;
}

// The fields are checked before the transaction opens, so an incomplete bill never touches the
// database.
bool insert(QSqlDatabase db, const BillFields &f, int *cod, QString *error) {
  if (const QString why = check(f); !why.isEmpty()) {
    *error = why;
    return false;
  }
  return inTransaction(
      db,
      [&](QString *err) {
        QString name;
        if (!supplierName(db, f.fornecedor, &name, err)) return false;
        const QDateTime now = QDateTime::currentDateTime();
        QSqlQuery q(db);
        // There are 22 placeholders: the 19 typed columns, then the operator, the date and the
        // time as "HH:mm:ss".
        if (!execBound(q,
                       QStringLiteral("insert into docpagar (") + kBillColumns +
                           QStringLiteral(", operador, data_operacao, hora_operacao) values (") +
                           QStringLiteral("?, ").repeated(19) + QStringLiteral("?, ?, ?)"),
                       billValues(f) + QVariantList{Session::instance().user(), now.date(),
                                                    now.time().toString(QStringLiteral("HH:mm:ss"))},
                       err))
          return false;
        *cod = q.lastInsertId().toInt();
        // The audit row is written in the same transaction as the new bill.
        return Audit::write(typedAudit(u'I', f, name), err, db);
      },
      error);
}

// The callback ignores the locked row. The lock is needed only so that a bill deleted elsewhere
// fails with kNotFound rather than updating nothing.
bool update(QSqlDatabase db, int cod, const BillFields &f, QString *error) {
  if (const QString why = check(f); !why.isEmpty()) {
    *error = why;
    return false;
  }
  return changeBill(
      db, cod,
      [&](const QSqlRecord &, QString *err) {
        QString name;
        if (!supplierName(db, f.fornecedor, &name, err)) return false;
        // This builds "fornecedor = ?, fixa = ?, …" from kBillColumns; cod is bound last, for the
        // where clause.
        QStringList sets = kBillColumns.split(QStringLiteral(", "));
        for (QString &column : sets) column += QStringLiteral(" = ?");
        if (!execBound(db, QStringLiteral("update docpagar set ") + sets.join(QStringLiteral(", ")) +
                               QStringLiteral(" where cod = ?"),
                       billValues(f) + QVariantList{cod}, err))
          return false;
        return Audit::write(typedAudit(u'A', f, name), err, db);
      },
      error);
}

bool remove(QSqlDatabase db, int cod, const QString &reason, QString *error) {
  return changeBill(
      db, cod,
      [&](const QSqlRecord &row, QString *err) {
        // The audit uses the row read under the lock, so the deleted bill's amount and supplier
        // are still known after the delete.
        return execBound(db, QStringLiteral("delete from docpagar where cod = ?"), {cod}, err) &&
               Audit::write(auditOf(u'E', row, Money::fromStored(row.value("valor")), reason), err, db);
      },
      error);
}

bool toggleAuthorisation(QSqlDatabase db, int cod, const QString &level, QString *autorizado, QString *error,
                         const QDate &today) {
  // Only the exact string "5" may toggle; any other level is refused before the bill is locked.
  if (level != kAuthoriseLevel) {
    *error = kNoRight;
    return false;
  }
  QString state;
  const bool ok = changeBill(
      db, cod,
      [&](const QSqlRecord &row, QString *err) {
        // "S" becomes "N". Anything else, an empty value or NULL included, becomes "S".
        state = row.value("autorizado").toString() == u"S" ? QStringLiteral("N") : QStringLiteral("S");
        return execBound(db,
                         QStringLiteral("update docpagar set dataautorizacao = ?, autorizado = ?, autorizadopor = ? "
                                        "where cod = ?"),
                         {today, state, Session::instance().user(), cod}, err);
      },
      error, true);
  // *autorizado is written only when the whole command succeeded.
  if (ok) *autorizado = state;
  return ok;
}

// For example, 110.00 paid with 10.00 interest debits 100.00. With interest of zero or below, the
// whole amount paid is debited.
Money debitOf(Money valorpago, Money juros) { return juros > Money() ? valorpago - juros : valorpago; }

bool pay(QSqlDatabase db, const Payment &p, Paid *result, QString *error) {
  *result = Paid{};
  // The completeness check and the closed-period check both run before the bill is locked, so a
  // refusal here takes no lock.
  if (!Bookkeeping::settlementComplete(p.conta, p.planoconta, p.pgto, p.valorpago)) {
    *error = kIncomplete;
    return false;
  }
  if (!mayWriteDated(db, {p.pgto}, error)) return false;
  Paid done;
  const bool ok = changeBill(
      db, p.cod,
      [&](const QSqlRecord &row, QString *err) {
        // done is rebuilt inside the callback and copied to *result only once the command
        // succeeded.
        done = Paid{};
        // Paid meanwhile from another workstation: its money is already booked.
        if (!Bookkeeping::stillOpen(row, kAlreadyPaid, err)) return false;
        const QString doc = row.value("doc").toString();
        const QString name = row.value("fornecedornome").toString();
        const Money valor = Money::fromStored(row.value("valor"));
        // The remainder's number is settled before anything is written, so a number that cannot take
        // its sequence refuses the payment whole.
        const Money rest = remainderOf(valor, p.valorpago);
        // For example, a bill of 500.00 paid 300.00 with remainder set leaves 200.00 as a new bill
        // numbered "<doc>/01". Without remainder set, the shortfall is simply not booked.
        const bool makeRemainder = p.remainder && rest > Money();
        if (makeRemainder) {
          done.remainderDoc = DocumentNumbers::remainderOf(doc);
          if (done.remainderDoc.size() > kDocWidth) {
            *err = remainderTooLong(done.remainderDoc);
            return false;
          }
          done.remainderValue = rest;
        }
        // Cost centre and interest account are set to empty strings. docorigem is stored
        // uppercased and cut to 10 characters, and pagtoem keeps one character.
        if (!execBound(db,
                       QStringLiteral("update docpagar set conta = ?, centrocusto = '', planoconta = ?, pgto = ?, "
                                      "juros = ?, planojuros = '', desconto = ?, valorpago = ?, obs = ?, "
                                      "docorigem = ?, pagtoem = ? where cod = ?"),
                       {p.conta, p.planoconta, p.pgto, p.juros.toVariant(), p.desconto.toVariant(),
                        p.valorpago.toVariant(), textOrNull(p.obs), textOrNull(p.docorigem.toUpper().left(10)),
                        textOrNull(p.pagtoem.left(1)), p.cod},
                       err))
          return false;
        if (!Audit::write(auditOf(u'B', row, p.valorpago,
                                  p.conta + u' ' + p.pgto.toString(QStringLiteral("dd/MM/yyyy"))),
                          err, db))
          return false;
        // The ledger debit is debitOf's amount, not valorpago, and its row carries the payment's
        // own today and now rather than the current clock.
        done.history = columnText(QStringLiteral("Vlr ref pagto ") + name, Bookkeeping::kLedgerHistoryWidth);
        done.debit = debitOf(p.valorpago, p.juros);
        Bookkeeping::LedgerRow debit = Bookkeeping::documentLedgerRow(
            p.conta, p.pgto, doc, p.docorigem.toUpper(), done.history, p.planoconta, false, done.debit);
        debit.stamp(Session::instance().user(), p.today, p.now);
        if (!Bookkeeping::insertLedgerRow(db, debit, nullptr, err)) return false;
        if (!makeRemainder) return true;
        QSqlQuery q(db);
        // The remainder copies the supplier, type, due date, charges and billing place from the
        // bill just paid. It is never fixed, it is issued on the payment date, and it carries the
        // payment's remark.
        if (!execBound(q,
                       QStringLiteral("insert into docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor, "
                                      "vlrjuros, percjuros, multa, descontopgto, pgtoI, localcob, obs, operador, "
                                      "data_operacao, hora_operacao) "
                                      "select fornecedor, 'N', tipo, ?, ?, vencto, ?, vlrjuros, percjuros, multa, "
                                      "descontopgto, pgtoI, localcob, ?, ?, ?, ? from docpagar where cod = ?"),
                       {done.remainderDoc, p.pgto, rest.toVariant(), textOrNull(p.obs), Session::instance().user(),
                        p.today, p.now.toString(QStringLiteral("HH:mm:ss")), p.cod},
                       err))
          return false;
        // remainderCod stays 0 whenever no remainder is made.
        done.remainderCod = q.lastInsertId().toInt();
        return true;
      },
      error, true);
  if (ok) *result = done;
  return ok;
}

bool cancel(QSqlDatabase db, int cod, const QString &reason, QString *error) {
  return changeBill(
      db, cod,
      [&](const QSqlRecord &row, QString *err) {
        QDate pgto;
        // Open (cancelled meanwhile elsewhere, or an amount paid with no payment date): nothing was debited.
        if (!Bookkeeping::stillSettled(row, kAlreadyOpen, &pgto, err)) return false;
        const Money paid = Money::fromStored(row.value("valorpago"));
        // These columns are cleared to NULL; those not listed keep their values.
        if (!execBound(db,
                       QStringLiteral("update docpagar set conta = null, centrocusto = null, planoconta = null, "
                                      "pgto = null, juros = null, planojuros = null, desconto = null, "
                                      "valorpago = null, obsI = null, docorigem = null where cod = ?"),
                       {cod}, err))
          return false;
        if (!Audit::write(auditOf(u'C', row, paid, reason), err, db)) return false;
        // Exactly what the payment debited comes back.
        const Money credit = debitOf(paid, Money::fromStored(row.value("juros")));
        // Unlike pay, the reversal is stamped with the current clock, while reversalOf dates it on
        // the cancelled payment date.
        const QDateTime now = QDateTime::currentDateTime();
        Bookkeeping::LedgerRow back = Bookkeeping::reversalOf(
            row, pgto, QStringLiteral("Vlr ref cancel. da baixa ") + row.value("fornecedornome").toString(), true,
            credit);
        back.stamp(Session::instance().user(), now.date(), now.time());
        return Bookkeeping::insertLedgerRow(db, back, nullptr, err);
      },
      error, true);
}

// Shares are matched by the bill's number and supplier, not by its key, so two bills of one
// supplier with the same number share one list. The number is used exactly as passed.
bool shares(QSqlDatabase db, int fornecedor, const QString &doc, QList<Share> *list, QString *error) {
  list->clear();
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("select codigo, sigla_transp, data, historico, entrada, saida from centrocusto "
                                "where documento = ? and favorecido = ? and tipo = 'P' order by codigo"),
                 {doc, fornecedor}, error))
    return false;
  while (q.next())
    list->append({.codigo = q.value(0).toInt(),
                  .sigla = q.value(1).toString(),
                  .data = storedDate(q.value(2)),
                  .historico = q.value(3).toString(),
                  .entrada = Money::fromStored(q.value(4)),
                  .saida = Money::fromStored(q.value(5))});
  return true;
}

bool addShare(QSqlDatabase db, int cod, const QString &sigla, Money valor, QString *error) {
  const QString code = sigla.trimmed().toUpper();
  // The cost centre must be exactly two characters once trimmed, and the value must be above zero;
  // both are checked before the bill is locked.
  if (code.size() != 2 || valor <= Money()) {
    *error = kShareIncomplete;
    return false;
  }
  return changeBill(
      db, cod,
      [&](const QSqlRecord &row, QString *err) {
        const QDate pgto = storedDate(row.value("pgto"));
        // A bill without a payment date has no date for the share, so it is refused.
        if (!pgto.isValid()) {
          *err = kNotPaid;
          return false;
        }
        const QString name = row.value("fornecedornome").toString();
        return Bookkeeping::insertShare(
            db,
            {.sigla = code,
             .data = pgto,
             .historico = columnText(QStringLiteral("Pagto ") + name, Bookkeeping::kLedgerHistoryWidth),
             .receipt = false,
             .valor = valor,
             .favorecido = row.value("fornecedor").toInt(),
             .documento = row.value("doc").toString()},
            {.operacao = u'I', .historico = code + QStringLiteral(" - Pagto ") + name, .favorecido = 0, .valor = valor},
            nullptr, err);
      },
      error);
}

bool removeShare(QSqlDatabase db, int codigo, const QString &reason, QString *error) {
  return Bookkeeping::removeShare(db, codigo, reason, kNotFound, error);
}

// This adds 30 days, not one calendar month, so the due day drifts: the 31st of January becomes
// the 2nd of March in a common year.
QDate nextFixedDue(const QDate &vencto) { return vencto.addDays(30); }

// ---- the consultation ----

namespace {

using Bookkeeping::Conditions;

// The mode's condition and every filter; the listing and the total take the same, so a total sums
// exactly the bills listed.
Conditions conditionsOf(const Filter &f) {
  Conditions c;
  // "1=1" is passed as the mode's condition for the mode that selects every bill, so the where
  // clause is never empty.
  c.addMode(f.mode, f.today, QStringLiteral("1=1"));
  c.addPrefix(QStringLiteral("D.doc"), f.doc.trimmed());
  c.addPeriod(QStringLiteral("D.emissao"), f.emissaoStart, f.emissaoEnd);
  c.addPeriod(QStringLiteral("D.vencto"), f.venctoStart, f.venctoEnd);
  c.addKey(QStringLiteral("D.fornecedor"), f.fornecedor);
  // Only the first two characters of the management account filter the bills, as a prefix of
  // plconta.
  if (!f.contaGerencial.trimmed().isEmpty())
    c.addPrefix(QStringLiteral("D.plconta"), f.contaGerencial.trimmed().left(2));
  if (!f.tipo.isEmpty()) c.add(QStringLiteral("D.tipo = ?"), {f.tipo.left(2)});
  // The payment period is applied only in mode General; in the other modes the payment dates are
  // ignored.
  if (f.mode == Mode::General) c.addPeriod(QStringLiteral("D.pgto"), f.pgtoStart, f.pgtoEnd);
  return c;
}

// An inner join, so a bill whose supplier row is missing appears in neither the listing nor the
// total.
const QString kJoin = QStringLiteral("fornecedores F join docpagar D on D.fornecedor = F.codigo");

}  // namespace

// Rows are ordered by due date, then supplier name, then key, so bills due on the same day keep a
// stable order.
Statement listing(const Filter &f) {
  const Conditions c = conditionsOf(f);
  return {QStringLiteral("select F.nome, D.doc, D.emissao, D.vencto, D.valor, D.tipo, D.localcob, D.cod, D.atraso, "
                         "D.valoratraso, D.juros1, D.multa1, D.pgto, D.obs, D.valorpago, D.percjuros, D.multa, "
                         "D.juros, D.desconto, D.autorizado, D.dataautorizacao, D.autorizadopor from ") +
              kJoin + QStringLiteral(" where ") + c.joined() +
              QStringLiteral(" order by D.vencto, F.nome, D.cod"),
          c.values};
}

// The sum uses the same join and conditions as the listing, so the total covers exactly the bills
// listed.
Statement total(const Filter &f) { return Bookkeeping::sumStatement(QStringLiteral("D.valor"), kJoin, conditionsOf(f)); }

bool totalOf(QSqlDatabase db, const Filter &f, Money *sum, QString *error) {
  return Bookkeeping::sumOf(db, total(f), sum, error);
}

QString openListingTitle(Mode mode, const QString &account) {
  const QString base = QStringLiteral("Relatório Documentos à Pagar");
  // Mode General adds no suffix, so its title is the base alone.
  const QString suffix = mode == Mode::Upcoming  ? QStringLiteral(" - à Vencer")
                         : mode == Mode::Overdue ? QStringLiteral(" - Vencidos")
                                                 : QString();
  if (account.isEmpty()) return base + suffix;
  return base + suffix + QStringLiteral(" da Empresa: ") + account;
}

QString paidListingTitle(const QDate &start, const QDate &end, const QString &account) {
  // Both dates are shown as dd/MM/yyyy; an invalid date shows as empty text.
  QString title = QStringLiteral("Documentos Pagos em ") + start.toString(QStringLiteral("dd/MM/yyyy")) +
                  QStringLiteral(" à ") + end.toString(QStringLiteral("dd/MM/yyyy"));
  if (!account.isEmpty()) title += QStringLiteral(" - Empresa: ") + account;
  return title;
}

bool accountDescription(QSqlDatabase db, const QString &code, QString *description, QString *error) {
  description->clear();
  // A blank code yields an empty description and success without any query.
  if (code.trimmed().isEmpty()) return true;
  return Bookkeeping::firstText(db, QStringLiteral("select descricao from planocontas where codigo = ?"),
                                code.trimmed(), description, error);
}

RowState rowState(const QVariant &pgto, const QVariant &vencto, const QDate &today) {
  // A payment date wins over the due date. A due date equal to today, or an invalid one, counts as
  // upcoming.
  if (storedDate(pgto).isValid()) return RowState::Paid;
  const QDate due = storedDate(vencto);
  return due.isValid() && due < today ? RowState::Overdue : RowState::Upcoming;
}

}  // namespace Payables
