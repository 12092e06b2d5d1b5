#include "finance/core/receivablesmaintenance.h"

#include <QSqlQuery>

#include "data/audit.h"
#include "data/connection.h"
#include "data/transaction.h"

namespace ReceivablesMaintenance {

namespace {

bool codesOf(QSqlDatabase db, const QString &sql, const QVariantList &values, QList<int> *codes, QString *error) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!execBound(q, sql, values, error)) return false;
  codes->clear();
  while (q.next()) *codes << q.value(0).toInt();
  return true;
}

// Deletes the open documents among `codes` as they stand once locked, one audit row each, and counts the
// settled ones it keeps; documents gone meanwhile are skipped. The caller's transaction holds the locks.
bool deleteOpen(QSqlDatabase db, const QList<int> &codes, const QString &obs, Outcome *outcome, QString *error) {
  if (codes.isEmpty()) return true;
  QVariantList values;
  const QString condition = codesCondition(QStringLiteral("cod"), codes, &values);
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!execBound(q,
                 QStringLiteral("select cod, doc, parc, cliente, liquido, pgto from docreceber where ") + condition +
                     QStringLiteral(" order by cod for update"),
                 values, error))
    return false;
  QList<AuditEntry> entries;
  QList<int> open;
  while (q.next()) {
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
  AuditWriter audit(db);
  if (!audit.writeAll(entries, error)) return false;
  QVariantList deleted;
  const QString which = codesCondition(QStringLiteral("cod"), open, &deleted);
  QSqlQuery del(db);
  if (!execBound(del, QStringLiteral("delete from docreceber where ") + which, deleted, error)) return false;
  outcome->deleted += del.numRowsAffected();
  return true;
}

// The candidates found, then locked and deleted, all in one transaction run again from the start on a
// deadlock.
bool run(QSqlDatabase db, const QString &sql, const QVariantList &values, const QString &obs, Outcome *outcome,
         QString *error) {
  Outcome done;
  if (!inRetriedTransaction(
          db,
          [&](QString *err) {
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
  return {QStringLiteral("select L.cod from (") + s.sql + extra + QStringLiteral(") L"), s.values};
}

}  // namespace

QString summary(const Outcome &o) {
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
  QVariantList values;
  if (f.emissaoStart.isValid() && f.emissaoEnd.isValid()) {
    settled += QStringLiteral(" and S.emissao between ? and ?");
    values << f.emissaoStart << f.emissaoEnd;
  }
  if (f.venctoStart.isValid() && f.venctoEnd.isValid()) {
    settled += QStringLiteral(" and S.vencto between ? and ?");
    values << f.venctoStart << f.venctoEnd;
  }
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
  return run(db, sql, values, kPaidInstallments, outcome, error);
}

bool deleteOrphans(QSqlDatabase db, Outcome *outcome, QString *error) {
  // Without a sale every document of the pair goes (the settled ones are kept and counted); beside sales
  // all of status 6 only the open ones.
  const QString sql = QStringLiteral(
      "select D.cod from docreceber D where not exists (select 1 from seguros S where S.seguradora = D.cliente "
      "and S.proposta = D.doc and (S.status_prop is null or S.status_prop <> 6)) and (D.pgto is null or not exists "
      "(select 1 from seguros S where S.seguradora = D.cliente and S.proposta = D.doc))");
  return run(db, sql, {}, kOrphans, outcome, error);
}

}  // namespace ReceivablesMaintenance
