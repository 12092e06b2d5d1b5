/*
 * Deletes and links receivables documents (docreceber) in bulk. Each delete command builds a
 * select of candidate codes and hands it to run, which inside one retried transaction reads the
 * codes and lets deleteOpen lock those rows, write audit rows for the open ones, delete them and
 * count the settled ones as spared. Each link command goes through linkRun, gathering a map from
 * document code to sale that applyLinks locks, checks for duplicate open installments, audits and
 * writes into producao. Because the candidate selects run inside the transaction, a retry after a
 * deadlock reads them afresh.
 */
#include "finance/core/receivablesmaintenance.h"

#include <QHash>
#include <QSqlQuery>

#include "data/audit.h"
#include "data/connection.h"
#include "data/transaction.h"
#include "finance/core/bookkeeping.h"

namespace ReceivablesMaintenance {

namespace {

bool codesOf(QSqlDatabase db, const QString &sql, const QVariantList &values, QList<int> *codes, QString *error) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!execBound(q, sql, values, error)) return false;
  // codes is cleared only once the statement has succeeded; on failure it keeps whatever it held.
  codes->clear();
  while (q.next()) *codes << q.value(0).toInt();
  return true;
}

// Deletes the open documents among `codes` as they stand once locked, one audit row each, and counts the
// settled ones it keeps; documents gone meanwhile are skipped. The caller's transaction holds the locks.
bool deleteOpen(QSqlDatabase db, const QList<int> &codes, const QString &obs, Outcome *outcome, QString *error) {
  // No candidates: nothing is read or locked and the outcome is left as it was.
  if (codes.isEmpty()) return true;
  QVariantList values;
  const QString condition = codesCondition(QStringLiteral("cod"), codes, &values);
  QSqlQuery q(db);
  q.setForwardOnly(true);
  // The codes were gathered without locks; locking in cod order makes concurrent runs of any
  // command request their row locks in the same sequence.
  if (!execBound(q,
                 QStringLiteral("select cod, doc, parc, cliente, liquido, pgto from docreceber where ") + condition +
                     QStringLiteral(" order by cod for update"),
                 values, error))
    return false;
  QList<AuditEntry> entries;
  QList<int> open;
  while (q.next()) {
    // A settled document (pgto set) is only counted, whichever command selected it.
    if (!q.value("pgto").isNull()) {
      ++outcome->spared;
      continue;
    }
    open << q.value("cod").toInt();
    entries << AuditEntry{.operacao = u'E',
                          .rotina = Receivables::kRoutine,
                          .historico = q.value("doc").toString() + u' ' + q.value("parc").toString(),
                          .favorecido = q.value("cliente").toInt(),
                          .valor = Money::fromStored(q.value("liquido")),
                          .obs = obs};
  }
  if (open.isEmpty()) return true;
  // The audit rows go in before the delete, within the caller's transaction.
  AuditWriter audit(db);
  if (!audit.writeAll(entries, error)) return false;
  QVariantList deleted;
  const QString which = codesCondition(QStringLiteral("cod"), open, &deleted);
  QSqlQuery del(db);
  if (!execBound(del, QStringLiteral("delete from docreceber where ") + which, deleted, error)) return false;
  // deleted adds the rows the server reports removed, not the size of the candidate list.
  outcome->deleted += del.numRowsAffected();
  return true;
}

// The candidates found, then locked and deleted, all in one transaction run again from the start on a
// deadlock.
bool run(QSqlDatabase db, const QString &sql, const QVariantList &values, const QString &obs, Outcome *outcome,
         QString *error) {
  // Counts go to a local Outcome and reach *outcome only when the transaction commits; on failure
  // *outcome keeps its previous value.
  Outcome done;
  if (!inRetriedTransaction(
          db,
          [&](QString *err) {
            // Reset at the start of each attempt, so counts from an attempt rolled back by a
            // deadlock never add to the next one.
            done = Outcome{};
            QList<int> codes;
            return codesOf(db, sql, values, &codes, err) && deleteOpen(db, codes, obs, &done, err);
          },
          error))
    return false;
  *outcome = done;
  return true;
}

// The listed documents' keys: the consultation's own statement, its rows' `cod` only.
Receivables::Statement listedCodes(const Receivables::Filter &filter, const QString &extra = {}) {
  const Receivables::Statement s = Receivables::listing(filter);
  // extra is appended inside the parentheses after the listing's own text, so it must continue
  // that statement's last clause; deleteZeroed adds " and D.valor = 0" there.
  return {QStringLiteral("select L.cod from (") + s.sql + extra + QStringLiteral(") L"), s.values};
}

}  // namespace

QString summary(const Outcome &o) {
  // Outcome{3, 2} gives "3 documentos excluídos" and a second line "2 documentos baixados
  // mantidos"; with spared at 0 only the first line remains.
  QString text = QStringLiteral("%1 documentos excluídos").arg(o.deleted);
  if (o.spared > 0) text += QStringLiteral("\n%1 documentos baixados mantidos").arg(o.spared);
  return text;
}

bool deleteConsulted(QSqlDatabase db, const Receivables::Filter &filter, Outcome *outcome, QString *error) {
  const Receivables::Statement s = listedCodes(filter);
  return run(db, s.sql, s.values, QString(), outcome, error);
}

bool deleteZeroed(QSqlDatabase db, const Receivables::Filter &filter, Outcome *outcome, QString *error) {
  const Receivables::Statement s = listedCodes(filter, QStringLiteral(" and D.valor = 0"));
  return run(db, s.sql, s.values, kZeroed, outcome, error);
}

bool deletePaidCopies(QSqlDatabase db, const Receivables::Filter &f, Outcome *outcome, QString *error) {
  // The settled documents the filter picks.
  QString settled = QStringLiteral("S.cliente = X.cliente and S.doc = X.doc and S.parc <=> X.parc and S.pgto is not null");
  // Placeholders appear only in these settled conditions, and their values are appended in the
  // same order: issue period, due period, debtor.
  QVariantList values;
  if (f.emissaoStart.isValid() && f.emissaoEnd.isValid()) {
    settled += QStringLiteral(" and S.emissao between ? and ?");
    values << f.emissaoStart << f.emissaoEnd;
  }
  if (f.venctoStart.isValid() && f.venctoEnd.isValid()) {
    settled += QStringLiteral(" and S.vencto between ? and ?");
    values << f.venctoStart << f.venctoEnd;
  }
  // The debtor narrows the settled side only when the variant holds a value.
  if (!f.cliente.isNull() && f.cliente.isValid()) {
    settled += QStringLiteral(" and S.cliente = ?");
    values << f.cliente.toInt();
  }
  // As many open copies without a policy number as there are settled documents of the same key, the
  // oldest first: one copy for each settled document.
  const QString sql =
      QStringLiteral("select X.cod from (select D.cod, D.cliente, D.doc, D.parc, row_number() over "
                     "(partition by D.cliente, D.doc, D.parc order by D.cod) as n from docreceber D "
                     "where D.pgto is null and (D.nf = '' or D.nf is null)) X "
                     "where X.n <= (select count(*) from docreceber S where ") +
      settled + u')';
  // Example: a key with two settled documents and open copies 10, 12 and 15 numbers them 1, 2, 3,
  // so 10 and 12 are chosen and 15 stays. `<=>` lets a null installment match a null one, and only
  // open rows without nf enter X.
  return run(db, sql, values, kPaidInstallments, outcome, error);
}

bool deleteOrphans(QSqlDatabase db, Outcome *outcome, QString *error) {
  // Without a sale every document of the pair goes (the settled ones are kept and counted); beside sales
  // all of status 6 only the open ones.
  const QString sql = QStringLiteral(
      "select D.cod from docreceber D where not exists (select 1 from seguros S where S.seguradora = D.cliente "
      "and S.proposta = D.doc and (S.status_prop is null or S.status_prop <> 6)) and (D.pgto is null or not exists "
      "(select 1 from seguros S where S.seguradora = D.cliente and S.proposta = D.doc))");
  // A settled document beside sales that are all of status 6 fails the second test and is never
  // selected, so it is not counted as spared; a settled one with no sale at all is selected, then
  // kept and counted by deleteOpen.
  return run(db, sql, {}, kOrphans, outcome, error);
}

// ---- links ----

namespace {

// Links the documents of `saleOf` (cod → sale) in the caller's transaction. Every document of the debtors
// and numbers concerned is locked and read, so that the check sees the open installments beside them.
bool applyLinks(QSqlDatabase db, const QHash<int, int> &saleOf, const QString &obs, int *linked, QString *error) {
  *linked = 0;
  // An empty map links nothing and leaves *linked at 0.
  if (saleOf.isEmpty()) return true;
  QVariantList values;
  const QString which = codesCondition(QStringLiteral("cod"), saleOf.keys(), &values);
  QSqlQuery q(db);
  q.setForwardOnly(true);
  // The distinct subquery turns the codes into (debtor, number) pairs; the rows are locked in cod
  // order so concurrent links and deletes request locks in the same sequence.
  if (!execBound(q,
                 QStringLiteral("select D.cod, D.cliente, D.doc, D.parc, D.liquido, D.pgto, D.producao "
                                "from (select distinct cliente, doc from docreceber where ") +
                     which +
                     QStringLiteral(") K join docreceber D on D.cliente = K.cliente and D.doc = K.doc "
                                    "order by D.cod for update"),
                 values, error))
    return false;
  QHash<QString, int> open;  // debtor, number and installment → open installments linked to a sale
  QHash<int, QList<int>> changed;  // sale → its documents
  QList<AuditEntry> entries;
  while (q.next()) {
    const int cod = q.value("cod").toInt();
    // A document being linked takes its new sale; any other keeps its current producao, read as 0
    // when null, and 0 counts as no sale.
    const int sale = saleOf.value(cod, q.value("producao").toInt());
    if (q.value("pgto").isNull() && !q.value("parc").isNull() && sale != 0) {
      // The \x1f separator keeps splits apart: debtor 1 with number "23" and debtor 12 with number
      // "3" give different keys. The key holds no sale, so a second open row with the same debtor,
      // number and installment clashes whatever sale it has.
      const QString key = q.value("cliente").toString() + u'\x1f' + q.value("doc").toString() + u'\x1f' +
                          q.value("parc").toString();
      // The check ends before any audit row or update is written, so a clash returns with nothing
      // changed.
      if (++open[key] > 1) {
        *error = linkClash(q.value("doc").toString(), q.value("parc").toInt());
        return false;
      }
    }
    // Skips rows outside saleOf, read only for the check, and rows already linked to the same
    // sale, so repeating a link writes and counts nothing.
    if (!saleOf.contains(cod) || (!q.value("producao").isNull() && q.value("producao").toInt() == sale)) continue;
    changed[sale] << cod;
    entries << AuditEntry{.operacao = u'A',
                          .rotina = Receivables::kRoutine,
                          .historico = q.value("doc").toString() + u' ' + q.value("parc").toString(),
                          .favorecido = q.value("cliente").toInt(),
                          .valor = Money::fromStored(q.value("liquido")),
                          .obs = obs + QStringLiteral(": ") + QString::number(sale)};
  }
  // Nothing to change: no audit row, and *linked stays 0.
  if (entries.isEmpty()) return true;
  AuditWriter audit(db);
  if (!audit.writeAll(entries, error)) return false;
  // One update per sale; the sale is bound first, then that sale's codes, matching "set producao =
  // ?" ahead of the cod condition.
  for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
    QVariantList bound{it.key()};
    const QString docs = codesCondition(QStringLiteral("cod"), it.value(), &bound);
    if (!execBound(db, QStringLiteral("update docreceber set producao = ? where ") + docs, bound, error)) return false;
  }
  *linked = int(entries.size());
  return true;
}

// The documents `sql` selects (their `cod`), all linked to `sale`.
bool linkSelected(QSqlDatabase db, const QString &sql, const QVariantList &values, int sale, const QString &obs,
                  int *linked, QString *error) {
  QList<int> codes;
  if (!codesOf(db, sql, values, &codes, error)) return false;
  QHash<int, int> saleOf;
  // A code repeated by the select collapses into one entry of the hash.
  for (int cod : codes) saleOf.insert(cod, sale);
  return applyLinks(db, saleOf, obs, linked, error);
}

// Runs `work` as one transaction, run again from the start on a deadlock; *linked as the last run left it.
bool linkRun(QSqlDatabase db, const std::function<bool(int *, QString *)> &work, int *linked, QString *error) {
  int done = 0;
  // done is shared by every attempt; each work passed here zeroes it at its start, through
  // applyLinks or linkRow's own reset, so a retry does not inherit an earlier count.
  if (!inRetriedTransaction(db, [&](QString *err) { return work(&done, err); }, error)) return false;
  *linked = done;
  return true;
}

}  // namespace

QString linkClash(const QString &doc, int parc) {
  // The installment is padded to two digits, so parc 3 shows as "03".
  return QStringLiteral("Vínculo não efetuado: a proposta %1 ficaria com a parcela %2 em aberto duas vezes na "
                        "mesma venda. Nenhum documento foi alterado.")
      .arg(doc)
      .arg(parc, 2, 10, QLatin1Char('0'));
}

QString linkSummary(int linked) { return QStringLiteral("%1 documentos vinculados").arg(linked); }

bool linkAll(QSqlDatabase db, const Receivables::Filter &f, int *linked, QString *error) {
  Bookkeeping::Conditions c;
  // Pairs qualify through an unlinked document that meets the filter, but the join below returns
  // every document of each chosen pair, linked or not.
  c.add(QStringLiteral("D.producao is null"), {});
  c.addPeriod(QStringLiteral("D.emissao"), f.emissaoStart, f.emissaoEnd);
  if (!f.cliente.isNull() && f.cliente.isValid()) c.add(QStringLiteral("D.cliente = ?"), {f.cliente.toInt()});
  c.addPrefix(QStringLiteral("D.doc"), f.doc.trimmed());
  // Each pair's sale: the insurer's with that proposal, the first by code.
  const QString sql =
      QStringLiteral("select D.cod, L.venda from (select P.cliente, P.doc, (select S.codigo from seguros S "
                     "where S.seguradora = P.cliente and S.proposta = P.doc order by S.codigo limit 1) as venda "
                     "from (select distinct D.cliente, D.doc from docreceber D where ") +
      c.joined() +
      QStringLiteral(") P) L join docreceber D on D.cliente = L.cliente and D.doc = L.doc where L.venda is not null");
  // The select runs inside each attempt, so a retry picks the pairs again from the current data.
  return linkRun(
      db,
      [&](int *done, QString *err) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!execBound(q, sql, c.values, err)) return false;
        QHash<int, int> saleOf;
        while (q.next()) saleOf.insert(q.value(0).toInt(), q.value(1).toInt());
        return applyLinks(db, saleOf, kLinkAll, done, err);
      },
      linked, error);
}

bool linkRow(QSqlDatabase db, int cliente, const QString &doc, const QString &apolice, bool byProposal, int *linked,
             QString *error) {
  const QString policy = apolice.trimmed();
  if (policy.isEmpty() && !byProposal) {
    *error = kLinkNeedsFilter;
    return false;
  }
  QString sale = QStringLiteral("select codigo from seguros where seguradora = ?");
  QString docs = QStringLiteral("select cod from docreceber where cliente = ?");
  QVariantList saleValues{cliente}, docValues{cliente};
  // Sale and documents are narrowed in step, contrato with nf and proposta with doc, each value
  // appended as its placeholder is added.
  if (!policy.isEmpty()) {
    sale += QStringLiteral(" and contrato = ?");
    docs += QStringLiteral(" and nf = ?");
    saleValues << policy;
    docValues << policy;
  }
  if (byProposal) {
    sale += QStringLiteral(" and proposta = ?");
    docs += QStringLiteral(" and doc = ?");
    saleValues << doc;
    docValues << doc;
  }
  // With several matching sales, the lowest codigo is taken.
  sale += QStringLiteral(" order by codigo limit 1");
  return linkRun(
      db,
      [&](int *done, QString *err) {
        *done = 0;
        QSqlQuery q(db);
        if (!execBound(q, sale, saleValues, err)) return false;
        // No matching sale counts as success with *done at 0.
        if (!q.next()) return true;
        return linkSelected(db, docs, docValues, q.value(0).toInt(), kLinkRow, done, err);
      },
      linked, error);
}

bool linkToSale(QSqlDatabase db, int cliente, const QString &doc, int producao, int *linked, QString *error) {
  return linkRun(
      db,
      [&](int *done, QString *err) {
        QSqlQuery q(db);
        // The sale is checked inside the transaction, and a missing one fails the command with
        // kSaleNotFound before any document is read.
        if (!execBound(q, QStringLiteral("select 1 from seguros where codigo = ?"), {producao}, err)) return false;
        if (!q.next()) {
          *err = kSaleNotFound;
          return false;
        }
        return linkSelected(db, QStringLiteral("select cod from docreceber where cliente = ? and doc = ?"),
                            {cliente, doc}, producao, kLinkProposal, done, err);
      },
      linked, error);
}

}  // namespace ReceivablesMaintenance
