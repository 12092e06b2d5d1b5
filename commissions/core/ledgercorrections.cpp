/*
 * Corrects producer ledger entries in `conta_produtor` that are already written: it reads typed
 * prompt values, moves an entry's date, replaces its debit, deletes entries, rewrites older sales'
 * credits at 2% and credits the supervisor 1% of newer ones. Every write command first refuses
 * dates in the closed period through `mayWriteDated`, then runs inside `inRetriedTransaction`. The
 * rows it touches are locked with `for update` before they change, and its audit rows go through
 * `AuditWriter` or `Audit::execAudited` in that same transaction. `removeWhere`, `lockEntry` and
 * `changeAudited` hold the lock-check-audit sequence shared by the deletions and the single-entry
 * changes. `fillSheet` and `supervisorOutcome` only shape results for the screen.
 */
#include "commissions/core/ledgercorrections.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <functional>

#include "common/routines.h"
#include "common/spreadsheet/templateexport.h"
#include "data/audit.h"
#include "data/closedperiod.h"
#include "data/connection.h"
#include "data/session.h"
#include "data/transaction.h"

namespace Ledger {

namespace {

// Used both to show stored dates and as the first format `typedDate` tries.
const QString kDay = QStringLiteral("dd/MM/yyyy");
// Reported when a locked entry is not found, and also by `removeSettlement` for an invalid day.
const QString kNoEntry = QStringLiteral("Registros Inexistentes");

QString shownDate(const QVariant &stored) { return storedDate(stored).toString(kDay); }

// The entry's value as the screen shows it: the credit when above 0, else the debit.
Money valueOf(const QVariant &credit, const QVariant &debit) {
  const Money c = Money::fromStored(credit);
  // A credit of 0 or below falls back to the debit: credit 0,00 and debit 80,00 give 80,00, while
  // credit 150,00 gives 150,00 whatever the debit.
  return c > Money() ? c : Money::fromStored(debit);
}

// Deletes the entries `where` picks (C the entries, S their insurers), locked first, each with its audit
// row: the insurer and day it settled and the amount it carried.
bool removeWhere(QSqlDatabase db, const QString &where, const QVariantList &values, int *removed, QString *error) {
  // Kept outside the body so the count survives the transaction; it is copied to `*removed` only
  // when the whole run succeeds.
  int count = 0;
  const bool ok = inRetriedTransaction(
      db,
      [&](QString *failure) {
        // Reset at the top of the body so a body that runs again does not add to an earlier
        // attempt's count.
        count = 0;
        QSqlQuery q(db);
        // `where` is appended as it is, with its placeholders bound from `values`; ordering by
        // code makes concurrent runs take their row locks in the same order.
        if (!execBound(q,
                       QStringLiteral("select C.codigo, C.data, C.credito, C.debito, S.fantasia from conta_produtor C "
                                      "left join clientes S on S.codigo = C.seguradora where ") +
                           where + QStringLiteral(" order by C.codigo for update"),
                       values, failure))
          return false;
        // Three parallel lists, one element per locked row: the codes to delete, their dates for
        // the closed-period check, and their audit rows.
        QList<int> codes;
        QList<AuditEntry> audit;
        QList<QDate> dates;
        while (q.next()) {
          codes << q.value(0).toInt();
          dates << storedDate(q.value(1));
          // The insurer name comes from a left join, so an entry whose insurer is missing is still
          // deleted, with an empty name in its audit text.
          audit << AuditEntry{.operacao = u'E',
                              .rotina = kRoutine,
                              .historico = QStringLiteral("Data: ") + shownDate(q.value(1)) +
                                           QStringLiteral(" - Seguradora: ") + q.value(4).toString(),
                              .valor = valueOf(q.value(2), q.value(3))};
        }
        // Nothing matched: success with zero removed, and neither the closed-period check nor any
        // audit runs.
        if (codes.isEmpty()) return true;
        // A single entry dated in the closed period refuses the whole deletion, not just that
        // entry.
        if (!mayWriteDated(db, dates, failure)) return false;
        QVariantList keys;
        // Built over the unqualified `codigo`, since the delete statement has no `C` alias; its
        // placeholders are filled into `keys`.
        const QString condition = codesCondition(QStringLiteral("codigo"), codes, &keys);
        // Audit rows are written first, then the delete; either one failing returns false from the
        // body.
        if (!AuditWriter(db).writeAll(audit, failure) ||
            !execBound(db, QStringLiteral("delete from conta_produtor where ") + condition, keys, failure))
          return false;
        count = int(codes.size());
        return true;
      },
      error);
  // A failed run reports 0 removed, even if an attempt had counted rows.
  if (removed) *removed = ok ? count : 0;
  return ok;
}

// The entry `codigo` locked for a change: its date, credit, debit, insured and producer's `apelido`. An
// entry dated in the closed period is refused.
bool lockEntry(QSqlDatabase db, QSqlQuery &q, int codigo, QString *failure) {
  // Callers read the locked row by position: 0 date, 1 credit, 2 debit, 3 insured, 4 producer's
  // `apelido`; `coalesce` makes a missing insured read as 0.
  if (!execBound(q,
                 QStringLiteral("select C.data, C.credito, C.debito, coalesce(C.segurado, 0), F.apelido "
                                "from conta_produtor C left join fornecedores F on F.codigo = C.repasse "
                                "where C.codigo = ? for update"),
                 {codigo}, failure))
    return false;
  // The check uses the entry's current date, so an entry already in the closed period can be
  // neither moved nor changed; `q` stays on the row for the caller's audit.
  if (q.next()) return mayWriteDated(db, {storedDate(q.value(0))}, failure);
  *failure = kNoEntry;
  return false;
}

// One entry locked, then the statement that changes it with the audit row `audit` makes of the locked row
// (its date, credit, debit, insured and producer's `apelido`), together.
bool changeAudited(QSqlDatabase db, int codigo, const std::function<AuditEntry(const QSqlQuery &)> &audit,
                   const QString &sql, const QVariantList &values, QString *error) {
  return inRetriedTransaction(
      db,
      [&](QString *failure) {
        QSqlQuery q(db);
        // `audit(q)` runs only once `lockEntry` has succeeded, so `q` is positioned on the locked
        // row when the audit row is built.
        return lockEntry(db, q, codigo, failure) && Audit::execAudited(audit(q), sql, values, failure, db);
      },
      error);
}

}  // namespace

Statement rawList(int producer) {
  // Ordering by code after date keeps entries of the same day in a stable order.
  return {QStringLiteral("select * from conta_produtor where repasse = ? order by data, codigo"), {producer}};
}

std::optional<QDate> typedDate(const QString &text) {
  const QString t = text.trimmed();
  // The strict format goes first, then the loose one: "05/03/2026" matches the first, "5/3/2026"
  // only the second, and an impossible date such as "31/02/2026" matches neither and gives
  // nothing.
  for (const QString &format : {kDay, QStringLiteral("d/M/yyyy")}) {
    const QDate d = QDate::fromString(t, format);
    if (d.isValid()) return d;
  }
  return std::nullopt;
}

std::optional<Money> typedAmount(const QString &text) {
  // Digits, separators and an optional "R$": anything else is no amount, not an amount with letters dropped.
  static const QRegularExpression amount(QStringLiteral("^(R\\$)?\\s*[0-9][0-9.,]*$"));
  const QString t = text.trimmed();
  if (!amount.match(t).hasMatch()) return std::nullopt;
  // `Money::parse` throwing a conversion error or an overflow is turned into no amount instead of
  // escaping to the prompt.
  try {
    return Money::parse(t);
  } catch (const Routines::ConversionError &) {
  } catch (const MoneyOverflow &) {
  }
  return std::nullopt;
}

std::optional<int> typedNumber(const QString &text) {
  // At most nine digits, so `toInt` cannot overflow: 999999999 is below the `int` maximum.
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
  const QString t = text.trimmed();
  // "0" and "000" pass the pattern but are refused as not above 0; "007" is accepted as 7.
  if (!digits.match(t).hasMatch() || t.toInt() <= 0) return std::nullopt;
  return t.toInt();
}

bool changeDate(QSqlDatabase db, int codigo, const QDate &date, QString *error) {
  // Only the new date is checked before the transaction; `lockEntry` checks the old one inside, so
  // both must lie outside the closed period.
  if (!date.isValid()) {
    if (error) *error = QStringLiteral("Data Inválida!");
    return false;
  }
  QString refusal;
  if (!mayWriteDated(db, {date}, &refusal)) {
    if (error) *error = refusal;
    return false;
  }
  return changeAudited(
      db, codigo,
      [&](const QSqlQuery &q) {
        // The audit row takes the new date in its history and the former date, read from the
        // locked row, in its note.
        return AuditEntry{.operacao = u'A',
                          .rotina = kRoutine,
                          .historico = QStringLiteral("Data Atual: ") + date.toString(kDay),
                          .favorecido = q.value(3).toInt(),
                          .valor = valueOf(q.value(1), q.value(2)),
                          .obs = QStringLiteral("Data Ant.: ") + shownDate(q.value(0))};
      },
      QStringLiteral("update conta_produtor set data = ? where codigo = ?"), {date, codigo}, error);
}

// A debit of zero is accepted; only a negative one is refused.
bool changeDebit(QSqlDatabase db, int codigo, Money debit, QString *error) {
  if (debit.isNegative()) {
    if (error) *error = QStringLiteral("Valor Inválido!");
    return false;
  }
  return changeAudited(
      db, codigo,
      [&](const QSqlQuery &q) {
        // The audit value is the new debit, and the history carries the producer's `apelido`,
        // which is empty when the left join finds no producer.
        return AuditEntry{.operacao = u'A',
                          .rotina = kRoutine,
                          .historico = QStringLiteral("Repasse: ") + q.value(4).toString(),
                          .favorecido = q.value(3).toInt(),
                          .valor = debit,
                          .obs = QStringLiteral("Débito Ant.: ") + Money::fromStored(q.value(2)).toString()};
      },
      QStringLiteral("update conta_produtor set debito = ? where codigo = ?"), {debit.toVariant(), codigo}, error);
}

bool removeEntries(QSqlDatabase db, const QList<int> &codigos, int *removed, QString *error) {
  QVariantList values;
  // Qualified with `C.` because `removeWhere` selects from the aliased join.
  const QString condition = codesCondition(QStringLiteral("C.codigo"), codigos, &values);
  return removeWhere(db, condition, values, removed, error);
}

bool removeSettlement(QSqlDatabase db, int insurer, const QDate &day, int *removed, QString *error) {
  if (!day.isValid()) {
    if (error) *error = kNoEntry;
    return false;
  }
  // No producer condition, so the entries of every producer for that insurer and day are deleted.
  return removeWhere(db, QStringLiteral("C.seguradora = ? and C.data = ?"), {insurer, day}, removed, error);
}

bool removeRaw(QSqlDatabase db, int codigo, QString *error) {
  // Unlike `removeEntries`, a code that no longer exists is an error here: `lockEntry` reports
  // `kNoEntry`.
  return changeAudited(
      db, codigo,
      [](const QSqlQuery &q) {
        // The same credit-above-0 rule as `valueOf` decides which history text the audit row gets.
        const bool credit = Money::fromStored(q.value(1)) > Money();
        return AuditEntry{
            .operacao = u'E',
            .rotina = kRoutine,
            .historico = credit ? QStringLiteral("Exclusao do Crédito") : QStringLiteral("Exclusão do Dédito"),
            .favorecido = q.value(3).toInt(),
            .valor = valueOf(q.value(1), q.value(2))};
      },
      QStringLiteral("delete from conta_produtor where codigo = ?"), {codigo}, error);
}

QString sameDayRequired(const Filter &filter) {
  // An empty start is refused even when the end is empty as well, and so is any range longer than
  // one day.
  if (!filter.start.isValid() || filter.start != filter.end) return QStringLiteral("Escolha a mesma Data");
  return {};
}

bool updateOlderCommission(QSqlDatabase db, const Filter &filter, int *changed, QString *error) {
  // Zeroed first, so every early return leaves 0 changed.
  if (changed) *changed = 0;
  if (const QString wrong = sameDayRequired(filter); !wrong.isEmpty()) {
    if (error) *error = wrong;
    return false;
  }
  QString refusal;
  if (!mayWriteDated(db, {filter.start, filter.end}, &refusal)) {
    if (error) *error = refusal;
    return false;
  }
  int count = 0;
  const bool ok = inRetriedTransaction(
      db,
      [&](QString *failure) {
        count = 0;
        // `from.sql` supplies the from clause and an open where clause, since the text after it
        // continues with "and"; the join to `seguros` exposes the sale's own date as `G.producao`.
        const Statement from = listedFrom(filter, QStringLiteral(" join seguros G on G.codigo = C.producao"));
        QSqlQuery q(db);
        QVariantList values = from.values;
        // The cut's placeholder comes after the filter's, so it is appended last.
        values << kCommissionCut;
        if (!execBound(q,
                       QStringLiteral("select C.codigo, C.premio") + from.sql +
                           QStringLiteral(" and G.producao < ? and C.credito > 0 order by C.data, C.codigo "
                                          "for update"),
                       values, failure))
          return false;
        QSqlQuery call(db);
        // Prepared once and executed once per selected row.
        if (!prepareBound(call, procedureStatement(QStringLiteral("sp_a_conta_produtor_com_cred"), 3), failure))
          return false;
        QList<AuditEntry> audit;
        while (q.next()) {
          const int codigo = q.value(0).toInt();
          // A premium of 1.500,00 gives a credit of 30,00; entries already at 2% are rewritten and
          // counted as well.
          const Money credit = Money::percentOf(Money::fromStored(q.value(1)), 2);
          if (!execPrepared(call, {codigo, 2.0, credit.toVariant()}, failure)) return false;
          // Here `favorecido` carries the entry's code rather than an insured.
          audit << AuditEntry{.operacao = u'A',
                              .rotina = kRoutine,
                              .historico = QStringLiteral("Atualização de Comissão de 2%"),
                              .favorecido = codigo,
                              .valor = credit};
        }
        // Counted before the audit rows are written, but reported only when the transaction
        // succeeds.
        count = int(audit.size());
        return AuditWriter(db).writeAll(audit, failure);
      },
      error);
  if (ok && changed) *changed = count;
  return ok;
}

bool creditSupervisor(QSqlDatabase db, const Filter &filter, const QString &origin, const QString &producerName,
                      const QDate &today, SupervisorRun *run, QString *error) {
  // Collected locally and copied to `*run` only on success.
  SupervisorRun out;
  if (const QString wrong = sameDayRequired(filter); !wrong.isEmpty()) {
    if (error) *error = wrong;
    return false;
  }
  if (filter.producer.isNull()) {
    if (error) *error = QStringLiteral("Escolha o Repasse: ") + kSupervisorName;
    return false;
  }
  // The supervisor's credits are dated today.
  QString refusal;
  // Only today is checked: the listed entries are read and linked but never changed, and the new
  // credits are all dated today.
  if (!mayWriteDated(db, {today}, &refusal)) {
    if (error) *error = refusal;
    return false;
  }
  const bool ok = inRetriedTransaction(
      db,
      [&](QString *failure) {
        // Reset so that a body which runs again starts its counts and total from zero.
        out = {};
        QSqlQuery q(db);
        // The supervisor's account locked: two runs at once take their turns, and the second finds the
        // entries the first credited.
        if (!execBound(q, QStringLiteral("select codigo from fornecedores where codigo = ? for update"),
                       {kSupervisorProducer}, failure))
          return false;
        if (!q.next()) {
          *failure = QStringLiteral("Vendedor(a) não Localizado(a)");
          return false;
        }
        // A credit deleted since frees its entry again.
        if (!execBound(db,
                       QStringLiteral("delete L from conta_produtor_supervisor L left join conta_produtor C "
                                      "on C.codigo = L.credito where C.codigo is null"),
                       {}, failure))
          return false;
        // `L`, joined by `origem`, marks an entry that already has a supervisor credit; `K`,
        // joined by `credito`, marks an entry that is itself a supervisor credit.
        const Statement from =
            listedFrom(filter, QStringLiteral(" join seguros G on G.codigo = C.producao "
                                              "left join conta_produtor_supervisor L on L.origem = C.codigo "
                                              "left join conta_produtor_supervisor K on K.credito = C.codigo"));
        QVariantList values = from.values;
        values << kCommissionCut;
        if (!execBound(q,
                       QStringLiteral("select C.codigo, C.producao, C.parcelas, C.segurado, C.seguradora, C.premio, "
                                      "C.apolice, C.proposta, P.nome, L.origem is not null") +
                           from.sql +
                           QStringLiteral(" and G.producao >= ? and C.parcelas > 2 and K.credito is null "
                                          "order by C.data, C.codigo for update"),
                       values, failure))
          return false;
        QSqlQuery insert(db), id(db), link(db);
        // The new credit's id is read with `last_insert_id()` right after its insert, and `link`
        // then ties the listed entry (`origem`) to that credit.
        if (!prepareBound(insert, procedureStatement(QStringLiteral("sp_i_conta_produtor"), 18), failure) ||
            !prepareBound(id, QStringLiteral("select last_insert_id()"), failure) ||
            !prepareBound(link, QStringLiteral("insert into conta_produtor_supervisor (origem, credito) values (?, ?)"),
                          failure))
          return false;
        QList<AuditEntry> audit;
        while (q.next()) {
          // Entries credited before are counted under `already` and skipped, so a second run over
          // the same day writes nothing new.
          if (q.value(9).toBool()) {
            ++out.already;
            continue;
          }
          const Money premium = Money::fromStored(q.value(5));
          // A premium of 2.000,00 gives a supervisor credit of 20,00.
          const Money credit = Money::percentOf(premium, 1);
          const int installment = q.value(2).toInt();
          // The supervisor's code fills both producer positions of the insert, and the history
          // names the installment.
          if (!execPrepared(
                  insert,
                  {q.value(1), today, installment, q.value(3), q.value(4), Session::instance().brokerageCode(),
                   kSupervisorProducer, kSupervisorProducer, 1.0, premium.toVariant(), 0.0, credit.toVariant(), 0.0,
                   0.0, QStringLiteral("Pgto Com. Parc. %1").arg(installment), q.value(6), q.value(7),
                   columnText(origin, 50)},
                  failure) ||
              !execPrepared(id, {}, failure) || !id.next() || !execPrepared(link, {q.value(0), id.value(0)}, failure))
            return false;
          ++out.credited;
          out.total += credit;
          // The audit row carries the premium, not the credit, and its note is capped at 50
          // characters of the listing's name column.
          audit << AuditEntry{.operacao = u'I',
                              .rotina = kRoutine,
                              .historico = producerName + QStringLiteral(" - Parc. %1").arg(installment),
                              .valor = premium,
                              .obs = QStringLiteral("CRED. SUP. - ") + q.value(8).toString().left(50)};
        }
        return AuditWriter(db).writeAll(audit, failure);
      },
      error);
  // A failed run reports an empty `SupervisorRun`.
  if (run) *run = ok ? out : SupervisorRun{};
  return ok;
}

void fillSheet(Spreadsheet::TemplateExport &sheet, const ProducerDetails &p, const QList<QSqlRecord> &entries) {
  const QStringList labels{QStringLiteral("Nome do Repasse"), QStringLiteral("Banco"), QStringLiteral("Agência"),
                           QStringLiteral("Conta"), QStringLiteral("Tipo")};
  const QStringList values{p.nome, p.banco, p.agencia, p.cc,
                           p.tipocc == QLatin1String("S") ? QStringLiteral("Corrente") : QStringLiteral("Poupança")};
  for (int i = 0; i < labels.size(); ++i) {
    // Rows 1 to 5 hold the label in column 1 and the value in column 2.
    sheet.setText(i + 1, 1, labels[i]);
    sheet.setText(i + 1, 2, values[i]);
  }
  struct Column {
    const char *heading, *field;
    bool amount;
  };
  // Each field is read by name from the record; a name the record lacks yields an invalid
  // `QVariant`, written as it is by `setValue`.
  static const Column columns[] = {
      {"Data", "data", false},           {"Segurado", "nome", false},     {"Historico", "historico", false},
      {"Seguradora", "fantasia", false}, {"Comissao", "comissao", false}, {"Desconto", "desconto", false},
      {"Premio", "premio", true},        {"Taxa", "taxa", false},         {"Parcela", "parcelas", false},
      {"Entrada", "credito", true},      {"Saida", "debito", true},       {"Saldo", "saldo", true}};
  int column = 1;
  for (const Column &c : columns) sheet.setText(6, column++, QLatin1String(c.heading));
  // Entry rows start right under the headings in row 6, one row per record, columns 1 to 12.
  int row = 7;
  for (const QSqlRecord &r : entries) {
    column = 1;
    for (const Column &c : columns) {
      const QVariant v = r.value(QLatin1String(c.field));
      // Amount columns go through `Money::fromStored`, "data" through `storedDate`, and every
      // other column is written as read.
      if (c.amount)
        sheet.setAmount(row, column, Money::fromStored(v));
      else if (QLatin1String(c.field) == QLatin1String("data"))
        sheet.setDate(row, column, storedDate(v));
      else
        sheet.setValue(row, column, v);
      ++column;
    }
    ++row;
  }
}

QString supervisorOutcome(const SupervisorRun &run) {
  // Any credit written means nothing to show; otherwise the message tells "all listed entries were
  // already credited" apart from "nothing to credit".
  if (run.credited > 0) return {};
  if (run.already > 0)
    return QStringLiteral("Os lançamentos listados já foram creditados ao supervisor: nenhum crédito lançado.");
  return QStringLiteral("Nenhum lançamento listado a creditar ao supervisor.");
}

}  // namespace Ledger
