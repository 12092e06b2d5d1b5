/*
 * Computes the Auto/RE/Consórcio/Vidas commission listing. A line of business chosen by name maps
 * to a stored type code. selection() builds the shared query and its bound values, and listing()
 * and rewriteFirstRates() choose its columns. reportRows() runs in order: the retried, audited
 * rewrite of each listed sale's com1 from the seller commission table, then the parameter rates,
 * then the listing, splitting each commission with split().
 */
#include "commissions/core/autorecommission.h"

#include "data/audit.h"
#include "data/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace AutoReCommission {

namespace {

// Used for titles only. EMPRESARIAL and RE both reach "04" and print RE, and every VIDA name
// prints Vidas.
QString lineName(const QString &line) {
  const QString code = lineCode(line);
  if (code == QLatin1String("03")) return QStringLiteral("Auto");
  if (code == QLatin1String("04")) return QStringLiteral("RE");
  if (code == QLatin1String("06")) return QStringLiteral("Consórcio");
  if (code == QLatin1String("07")) return QStringLiteral("Vidas");
  return {};
}

// The joins and conditions the listing and the rewrite share: a sale is listed only when its insurer,
// seller and insured party exist.
Statement selection(const QString &columns, const Filter &f) {
  Statement s;
  s.sql = QStringLiteral("select ") + columns +
          QStringLiteral(" from seguros S join clientes C on S.seguradora = C.codigo"
                         " join fornecedores V on S.vendedor = V.codigo"
                         " join seguros_clientes N on S.segurado = N.codigo"
                         " where S.tipo = ? and S.producao between ? and ?");
  // Three values fill the three placeholders in order; the period is inclusive at both ends, as
  // SQL between is.
  s.values = {lineCode(f.line), f.start, f.end};
  if (!f.insurer.trimmed().isEmpty()) {
    // This is an equality test, not a pattern, so a partial trade name matches nothing.
    s.sql += QStringLiteral(" and C.fantasia = ?");
    s.values << f.insurer.trimmed();
  }
  // The fixed order keeps the listing and the rewrite in the same production and proposal
  // sequence.
  s.sql += QStringLiteral(" order by S.producao, S.proposta");
  return s;
}

bool exec(QSqlQuery &q, const Statement &s, QString *error) {
  q.setForwardOnly(true);
  if (!q.prepare(s.sql)) {
    if (error) *error = q.lastError().text();
    return false;
  }
  for (const QVariant &v : s.values) q.addBindValue(v);
  if (q.exec()) return true;
  if (error) *error = q.lastError().text();
  return false;
}

// For the audit text: 12.5 becomes "12,50".
QString rateText(double rate) { return QString::number(rate, 'f', 2).replace(u'.', u','); }

}  // namespace

QStringList lines() {
  return {QStringLiteral("AUTO"),        QStringLiteral("CONSORCIO"),     QStringLiteral("EMPRESARIAL"),
          QStringLiteral("RE"),          QStringLiteral("VIDA COLETIVO"), QStringLiteral("VIDA INDIVIDUAL")};
}

QString lineCode(const QString &line) {
  const QString l = line.trimmed().toUpper();
  if (l == QLatin1String("AUTO")) return QStringLiteral("03");
  if (l == QLatin1String("EMPRESARIAL") || l == QLatin1String("RE")) return QStringLiteral("04");
  if (l == QLatin1String("CONSORCIO")) return QStringLiteral("06");
  // Any name that starts with VIDA maps to the life code, not only the two listed ones.
  if (l.startsWith(QLatin1String("VIDA"))) return QStringLiteral("07");
  return {};
}

QString title(const QString &line, const QString &start, const QString &end, const QString &insurer) {
  const QString name = lineName(line);
  if (name.isEmpty()) return {};
  QString t = QStringLiteral("Relatório de Comissões de ") + name + QStringLiteral(" em ") + start +
              QStringLiteral(" à ") + end;
  if (!insurer.trimmed().isEmpty()) t += QStringLiteral(" - Seguradora: ") + insurer.trimmed();
  return t;
}

Statement listing(const Filter &filter) {
  return selection(QStringLiteral("S.codigo, S.producao, S.proposta, S.veiculo, S.efetivacao, S.vlrcomissionado,"
                                  " S.comA, S.descA, C.fantasia as nomeseguradora, V.apelido as nomevendedor,"
                                  " N.nome as nomecliente"),
                   filter);
}

Split split(Money premium, double comA, double descA, double txadm, double comga) {
  Split s;
  // Premium 1000.00, comA 20 and descA 2 give commission 180.00, producer 126.00 and share 54.00.
  // With txadm 10 the tax is 5.40; with comga 5 the manager gets 2.43 of the remaining 48.60, and
  // the brokerage keeps 46.17.
  s.commission = Money::percentOf(premium, comA - descA);
  s.producer = Money::percentOf(s.commission, 70);
  const Money share = s.commission - s.producer;  // the brokerage's 30 %
  s.tax = Money::percentOf(share, txadm);
  s.manager = Money::percentOf(share - s.tax, comga);
  s.brokerage = share - s.tax - s.manager;
  return s;
}

bool rates(QSqlDatabase db, Rates *rates, QString *error) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("select txadm, comga from parametros limit 1"))) {
    if (error) *error = q.lastError().text();
    return false;
  }
  *rates = {};
  // Cleared first, so an empty parametros table yields zero tax and manager rates.
  if (q.next()) *rates = {q.value(0).toDouble(), q.value(1).toDouble()};
  return true;
}

QString auditHistory(const QString &proposal) {
  return QStringLiteral("REL. COMISSÃO AUTO/RE - PROPOSTA ") + proposal;
}

bool rewriteFirstRates(QSqlDatabase db, const Filter &filter, int *changed, QString *error) {
  if (changed) *changed = 0;
  int count = 0;
  // run again from the start when the server rolls it back for another workstation's write
  const bool ok = inRetriedTransaction(
      db,
      [&](QString *err) {
        // Reset on each attempt, because the count from a rolled-back attempt no longer holds.
        count = 0;
        QSqlQuery sales(db);
        if (!exec(sales,
                  selection(QStringLiteral("S.codigo, S.seguradora, S.vendedor, S.produto, S.com1, S.proposta"),
                            filter),
                  err))
          return false;
        QSqlQuery table(db), update(db);
        if (!table.prepare(QStringLiteral(
                "select com1 from com_prod_filial where seguradora = ? and vendedor = ? and produto = ? limit 1")) ||
            !update.prepare(QStringLiteral("update seguros set com1 = ? where codigo = ?"))) {
          *err = table.lastError().isValid() ? table.lastError().text() : update.lastError().text();
          return false;
        }
        QList<AuditEntry> audits;
        while (sales.next()) {
          table.addBindValue(sales.value(1));
          table.addBindValue(sales.value(2));
          table.addBindValue(sales.value(3));
          if (!table.exec()) {
            *err = table.lastError().text();
            return false;
          }
          // A sale with no matching table row is rewritten to rate 0.
          const double rate = table.next() ? table.value(0).toDouble() : 0.0;
          // Frees the lookup's result so it can run again for the next sale.
          table.finish();
          const QVariant old = sales.value(4);
          // Unchanged rates are skipped, so a repeated run writes and audits nothing; a null com1
          // always counts as a change and appears as "-" in the audit.
          if (!old.isNull() && old.toDouble() == rate) continue;
          update.addBindValue(rate);
          update.addBindValue(sales.value(0));
          if (!update.exec()) {
            *err = update.lastError().text();
            return false;
          }
          const QString before = old.isNull() ? QStringLiteral("-") : rateText(old.toDouble());
          // Each change is logged as operation A with the seller code as favorecido and the rates,
          // e.g. "COM1 DE 10,00 PARA 12,50".
          audits << AuditEntry{.operacao = u'A',
                               .rotina = kRotina,
                               .historico = auditHistory(sales.value(5).toString()),
                               .favorecido = sales.value(2).toInt(),
                               .obs = QStringLiteral("COM1 DE %1 PARA %2").arg(before, rateText(rate))};
          ++count;
        }
        return audits.isEmpty() || AuditWriter(db).writeAll(audits, err);
      },
      error);
  // The count is published only on success, so a failure leaves *changed at 0.
  if (ok && changed) *changed = count;
  return ok;
}

namespace {

// One report line: the sale's columns and the split of its commission.
void appendRow(QSqlQuery &q, const Rates &r, QList<QVariantMap> *rows) {
  // The premium is read as Money; an overflow here or in split() ends the report in reportRows.
  const Money premium = Money::fromStored(q.value(QStringLiteral("vlrcomissionado")));
  const double comA = q.value(QStringLiteral("comA")).toDouble(), descA = q.value(QStringLiteral("descA")).toDouble();
  const Split s = split(premium, comA, descA, r.txadm, r.comga);
  QVariantMap row;
  for (const char *field : {"codigo", "producao", "proposta", "veiculo", "efetivacao", "nomeseguradora",
                            "nomevendedor", "nomecliente"})
    row.insert(QString::fromLatin1(field), q.value(QString::fromLatin1(field)));
  row.insert(QStringLiteral("vlrcomissionado"), premium.toVariant());
  row.insert(QStringLiteral("comA"), comA);
  row.insert(QStringLiteral("descA"), descA);
  row.insert(QStringLiteral("comissao"), s.commission.toVariant());
  row.insert(QStringLiteral("produtor"), s.producer.toVariant());
  row.insert(QStringLiteral("imposto"), s.tax.toVariant());
  row.insert(QStringLiteral("gergeral"), s.manager.toVariant());
  row.insert(QStringLiteral("corretora"), s.brokerage.toVariant());
  rows->append(row);
}

}  // namespace

bool reportRows(QSqlDatabase db, const Filter &filter, QList<QVariantMap> *rows, QString *error) {
  rows->clear();
  // The rewrite runs before the listing, so the rows reflect the rewritten com1, although the
  // split uses comA and descA.
  if (!rewriteFirstRates(db, filter, nullptr, error)) return false;
  Rates r;
  if (!rates(db, &r, error)) return false;
  QSqlQuery q(db);
  if (!exec(q, listing(filter), error)) return false;
  try {
    while (q.next()) appendRow(q, r, rows);
  } catch (const MoneyOverflow &e) {
    // a premium or commission beyond the money limit: no report rather than a wrong one
    rows->clear();
    if (error) *error = e.message();
    return false;
  }
  return true;
}

}  // namespace AutoReCommission
