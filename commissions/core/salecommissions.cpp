/*
 * Implements the commission correction screen's operations. search builds the sale list statement
 * through SaleSearch, read turns the typed fields into Percentages, and update rewrites one sale's
 * six percentages and discount. fillPmePercentages and fillDiscounts change many sales with one
 * statement per rule or line. Each writing function does its statements and its audit row inside
 * one inTransaction lambda, with the audit row written last. The bulk fills add up the rows each
 * statement affected and report the sum through *changed only when the transaction succeeds.
 */
#include "commissions/core/salecommissions.h"

#include <QLocale>
#include <QSqlQuery>

#include "commissions/core/salesearch.h"
#include "common/routines.h"
#include "data/audit.h"
#include "data/connection.h"
#include "data/transaction.h"

namespace SaleCommissions {

namespace {

// The routine name that every audit row written here carries, both for single updates and for bulk
// runs.
const QString kRotina = QStringLiteral("COMISSÃO");

// 12.5 → "12,5", 10 → "10".
QString percentText(double v) {
  // Rounds to two decimals, strips trailing zeros, then a bare point, and only then swaps in the
  // comma, because the chops look for '.'. For example, 12.5 gives "12.50", then "12.5", then
  // "12,5"; 10 gives "10.00", then "10.", then "10".
  QString t = QString::number(v, 'f', 2);
  while (t.endsWith(u'0')) t.chop(1);
  if (t.endsWith(u'.')) t.chop(1);
  return t.replace(u'.', u',');
}

QString percentList(const Percentages &p) {
  // The six percentages in installment order, joined with '/': {10,5,0,0,0,0} gives
  // "10/5/0/0/0/0".
  QStringList parts;
  for (double v : p.com) parts << percentText(v);
  return parts.join(u'/');
}

// The old and new values within the audit remark's width: the labels go first when the numbers are long.
QString changeText(const Percentages &before, const Percentages &after) {
  // The labelled form is kept when it fits. When it doesn't, both "Com.:" and "Desc.:" are dropped
  // and the old and new numbers stay.
  const QString full = describe(before) + QStringLiteral(" -> ") + percentList(after) + QStringLiteral(" Desc.: ") +
                       after.desccom.toString();
  if (full.size() <= Audit::kObsWidth) return full;
  return percentList(before) + u' ' + before.desccom.toString() + QStringLiteral(" -> ") + percentList(after) + u' ' +
         after.desccom.toString();
}

bool auditRun(QSqlDatabase db, const QString &historico, int changed, QString *error) {
  // Audit row of a bulk command: operation 'A', the historico names the command, and obs gives the
  // count of sales, e.g. "3 venda(s) alterada(s)".
  return Audit::write({.operacao = u'A',
                       .rotina = kRotina,
                       .historico = historico,
                       .obs = QStringLiteral("%1 venda(s) alterada(s)").arg(changed)},
                      error, db);
}

}  // namespace

Ledger::Statement search(SearchBy by, const QString &text) {
  // Proposal is an exact match. Seller and Name search for the text anywhere. Name breaks out to
  // the return after the switch, so any other enum value also gets the name search.
  switch (by) {
    case SearchBy::Proposal:
      return SaleSearch::where(QStringLiteral("S.proposta"), text, false);
    case SearchBy::Seller:
      return SaleSearch::where(QStringLiteral("V.apelido"), text, true);
    case SearchBy::Name:
      break;
  }
  return SaleSearch::where(QStringLiteral("F.nome"), text, true);
}

bool read(const QStringList &com, const QString &desccom, Percentages *out, QString *error) {
  Percentages p;
  // Percentages are read with the workstation locale's decimal separator. A blank or missing entry
  // (com.value(i) gives an empty string past the list's end) keeps the zero from the
  // value-initialized array.
  const QChar decimal = QLocale().decimalPoint().at(0);
  for (int i = 0; i < kInstallments; ++i) {
    const QString text = com.value(i).trimmed();
    if (text.isEmpty()) continue;
    try {
      p.com[i] = Routines::readNumber(text, decimal);
    } catch (const Routines::ConversionError &e) {
      *error = QStringLiteral("Com. %1ª: %2").arg(i + 1).arg(QString::fromUtf8(e.what()));
      return false;
    }
  }
  if (desccom.trimmed().isEmpty()) {
    *error = QStringLiteral("Preencha o Desc. Com!");
    return false;
  }
  try {
    // Money::parse may throw a conversion error or an overflow, and each gets its own message.
    p.desccom = Money::parse(desccom.trimmed());
  } catch (const Routines::ConversionError &e) {
    *error = QStringLiteral("Desc. Com: %1").arg(QString::fromUtf8(e.what()));
    return false;
  } catch (const MoneyOverflow &e) {
    *error = e.message();
    return false;
  }
  *out = p;
  return true;
}

QString describe(const Percentages &p) {
  return QStringLiteral("Com.: ") + percentList(p) + QStringLiteral(" Desc.: ") + p.desccom.toString();
}

bool update(QSqlDatabase db, int sale, const Percentages &p, QString *error) {
  return inTransaction(
      db,
      [&](QString *failure) {
        QSqlQuery q(db);
        // "for update" locks the sale row for the transaction, so the old values quoted in the
        // audit are the ones the update replaces.
        if (!execBound(q,
                       QStringLiteral("select com1, com2, com3, com4, com5, com6, desccom, segurado, vlrcomissionado, "
                                      "proposta from seguros where codigo = ? for update"),
                       {sale}, failure))
          return false;
        // No row for the code: nothing is written and the caller gets the prompt to look up a
        // sale.
        if (!q.next()) {
          *failure = QStringLiteral("Consulte um Seguro!");
          return false;
        }
        Percentages before;
        // Columns 0–5 are com1…com6 in select order. A NULL percentage reads as 0.
        for (int i = 0; i < kInstallments; ++i) before.com[i] = q.value(i).toDouble();
        before.desccom = Money::fromStored(q.value(6));
        const int segurado = q.value(7).toInt();
        const Money valor = Money::fromStored(q.value(8));
        const QString proposta = q.value(9).toString();
        QVariantList values;
        for (double v : p.com) values << v;
        // Bound in placeholder order: com1…com6, desccom, then the sale code for the where clause.
        values << p.desccom.toVariant() << sale;
        if (!execBound(q,
                       QStringLiteral("update seguros set com1 = ?, com2 = ?, com3 = ?, com4 = ?, com5 = ?, com6 = ?, "
                                      "desccom = ? where codigo = ?"),
                       values, failure))
          return false;
        // The audit row quotes the proposal and carries the insured as favorecido and the
        // commissioned amount as valor.
        return Audit::write({.operacao = u'A',
                             .rotina = kRotina,
                             .historico = QStringLiteral("P: ") + proposta,
                             .favorecido = segurado,
                             .valor = valor,
                             .obs = changeText(before, p)},
                            failure, db);
      },
      error);
}

const QList<PmeRule> &pmeRules() {
  // The installation's insurers and the share of each of the first three installments.
  static const QList<PmeRule> rules{{{2}, 100, 50, 50}, {{3, 4, 12}, 100, 50, 30}, {{9, 11}, 100, 50, 0}};
  return rules;
}

bool fillPmePercentages(QSqlDatabase db, int *changed, QString *error) {
  int count = 0;
  const bool ok = inTransaction(
      db,
      [&](QString *failure) {
        // The count starts at zero each time the lambda runs, so it holds only the rows of that
        // run.
        count = 0;
        QSqlQuery q(db);
        for (const PmeRule &rule : pmeRules()) {
          QStringList marks;
          // The three percentages are bound first, then one placeholder per insurer. The rule
          // {3,4,12} gives "in (?,?,?)" bound with 100,50,30,3,4,12.
          QVariantList values{rule.com1, rule.com2, rule.com3};
          for (int insurer : rule.insurers) {
            marks << QStringLiteral("?");
            values << insurer;
          }
          if (!execBound(q,
                         QStringLiteral("update seguros set com1 = ?, com2 = ?, com3 = ? "
                                        "where tipo = '01' and com1 is null and seguradora in (") +
                             marks.join(u',') + u')',
                         values, failure))
            return false;
          // Only sales whose com1 was still NULL match, so a second run finds the filled ones set
          // and counts only new ones.
          count += q.numRowsAffected();
        }
        return auditRun(db, QStringLiteral("F12 - Comissões PME"), count, failure);
      },
      error);
  // *changed may be null. It is written only when the transaction succeeded.
  if (ok && changed) *changed = count;
  return ok;
}

bool fillDiscounts(QSqlDatabase db, int *changed, QString *error) {
  int count = 0;
  const bool ok = inTransaction(
      db,
      [&](QString *failure) {
        count = 0;
        QSqlQuery q(db);
        // The line's own fee, or 0 when it is not above 0, for insurers with a fee of either kind.
        const QList<std::pair<QString, QString>> lines{{QStringLiteral("01"), QStringLiteral("taxapme")},
                                                      {QStringLiteral("02"), QStringLiteral("taxaind")}};
        for (const auto &[tipo, fee] : lines) {
          // The fee column name from the fixed list above replaces both %1 marks; the line code is
          // bound. An insurer with taxapme 3 gives its '01' sales desccom 3. One with taxapme 0
          // and taxaind 2 gives its '01' sales 0 and its '02' sales 2.
          if (!execBound(q,
                         QStringLiteral("update seguros S join clientes C on C.codigo = S.seguradora "
                                        "set S.desccom = case when C.%1 > 0 then C.%1 else 0 end "
                                        "where S.tipo = ? and (C.taxapme > 0 or C.taxaind > 0)")
                             .arg(fee),
                         {tipo}, failure))
            return false;
          count += q.numRowsAffected();
        }
        return auditRun(db, QStringLiteral("F11 - Desconto de Comissões"), count, failure);
      },
      error);
  if (ok && changed) *changed = count;
  return ok;
}

}  // namespace SaleCommissions
