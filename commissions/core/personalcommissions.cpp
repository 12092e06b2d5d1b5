/*
 * Reads and writes the seller commission table and pushes its percentages into sales. The list and
 * state lists share one select, kListColumns, with filters appended after its "where 1=1" and
 * their values bound in the same order; rowOf maps each record back to a Row. Each command that
 * writes (generate, update, updateSales) runs inside inTransaction and fails as a whole, and
 * generate and updateSales add their audit row in that same transaction. remove runs its delete
 * through Audit::commitAudited. Validation of typed text (line, percentages, base date) happens
 * before any transaction is opened.
 */
#include "commissions/core/personalcommissions.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

#include "common/routines.h"
#include "data/audit.h"
#include "data/connection.h"
#include "data/transaction.h"

namespace PersonalCommissions {

namespace {

const QString kRotina = QStringLiteral("COM.PERSON.");

// The list's columns, with the administrator's and the product's names; the filters follow "where".
const QString kListColumns = QStringLiteral(
    "select C.seguradora, C.vendedor, C.filial, C.produto, C.tipo, C.adma, C.com1, C.com2, C.com3, C.com4, "
    "C.com5, C.com6, S.fantasia, V.apelido, A.nome as admanome, P.nome as produtonome "
    "from com_prod_filial C join clientes S on C.seguradora = S.codigo "
    "join fornecedores V on C.vendedor = V.codigo "
    "left join adma A on A.codigo = C.adma "
    "left join produtos P on P.codigo = C.produto and C.produto >= 1 "
    "where 1=1");

// The rows are cleared first, so a query with no matches leaves an empty list rather than stale
// rows.
bool readRows(QSqlQuery &q, QList<Row> *rows) {
  rows->clear();
  while (q.next()) rows->append(rowOf(q.record()));
  return true;
}

// Keeps the array's order, so com1 to com6 land on the six consecutive placeholders the statements
// and procedures expect.
QVariantList comValues(const Percentages &com) {
  QVariantList values;
  for (double v : com) values << v;
  return values;
}

// On a failed query the list is empty and *error is set; callers tell a failure from an empty
// result only by *error, so they clear it before the call.
QList<int> codes(QSqlDatabase db, const QString &sql, QString *error) {
  QList<int> out;
  QSqlQuery q(db);
  if (!execBound(q, sql, {}, error)) return {};
  while (q.next()) out << q.value(0).toInt();
  return out;
}

}  // namespace

QStringList lineEntries() {
  return {QStringLiteral("01-PME"),
          QStringLiteral("02-INDIVIDUAL"),
          QStringLiteral("03-AUTO"),
          QStringLiteral("04-RE"),
          QStringLiteral("05-ADESÃO"),
          QStringLiteral("06-CONSORCIO"),
          QStringLiteral("07-VIDAS INDIVIDUAL"),
          QStringLiteral("08-CARTÃO DE CRÉDITO"),
          QStringLiteral("09-EQUIPAMENTOS"),
          QStringLiteral("17-VIDAS COLETIVO")};
}

// The code must be exactly two characters and is matched as a prefix, then the "NN-" part is
// skipped: "17" finds "17-VIDAS COLETIVO" and gives "VIDAS COLETIVO".
QString lineName(const QString &code) {
  if (code.size() != 2) return {};
  for (const QString &entry : lineEntries())
    if (entry.startsWith(code)) return entry.mid(3);
  return {};
}

QStringList stateEntries() { return {QStringLiteral("MA"), QStringLiteral("PI"), QStringLiteral("CE")}; }

Row rowOf(const QSqlRecord &r) {
  Row row;
  row.seguradora = r.value(QStringLiteral("seguradora")).toInt();
  row.vendedor = r.value(QStringLiteral("vendedor")).toInt();
  row.filial = r.value(QStringLiteral("filial")).toInt();
  row.produto = r.value(QStringLiteral("produto")).toInt();
  row.tipo = r.value(QStringLiteral("tipo")).toString();
  row.adma = r.value(QStringLiteral("adma")).toInt();
  // Reads columns com1 to com6 into com[0] to com[5]; a null column becomes 0.
  for (int i = 0; i < kInstallments; ++i) row.com[i] = r.value(QStringLiteral("com%1").arg(i + 1)).toDouble();
  row.fantasia = r.value(QStringLiteral("fantasia")).toString();
  row.apelido = r.value(QStringLiteral("apelido")).toString();
  row.admaNome = r.value(QStringLiteral("admanome")).toString();
  row.produtoNome = r.value(QStringLiteral("produtonome")).toString();
  return row;
}

// Each filled filter adds one condition and one value, in the same order, so the bound values line
// up with the placeholders.
Statement listStatement(const Filter &filter) {
  Statement s{kListColumns, {}};
  if (filter.seguradora > 0) {
    s.sql += QStringLiteral(" and C.seguradora = ?");
    s.values << filter.seguradora;
  }
  if (filter.vendedor > 0) {
    s.sql += QStringLiteral(" and C.vendedor = ?");
    s.values << filter.vendedor;
  }
  if (filter.produto > 0) {
    s.sql += QStringLiteral(" and C.produto = ?");
    s.values << filter.produto;
  }
  if (!filter.tipo.isEmpty()) {
    s.sql += QStringLiteral(" and C.tipo = ?");
    // Only the two-character code is compared, so a full entry such as "03-AUTO" filters by "03".
    s.values << filter.tipo.left(2);
  }
  if (filter.adma > 0) {
    s.sql += QStringLiteral(" and C.adma = ?");
    s.values << filter.adma;
  }
  s.sql += QStringLiteral(" order by S.fantasia, V.apelido");
  return s;
}

// The state is always bound; the insurer's trade name narrows the list only when it is given.
Statement stateStatement(const QString &fantasia, const QString &estado) {
  Statement s{kListColumns, {}};
  if (!fantasia.isEmpty()) {
    s.sql += QStringLiteral(" and S.fantasia = ?");
    s.values << fantasia;
  }
  s.sql += QStringLiteral(" and V.estado = ? order by S.fantasia, V.apelido");
  s.values << estado;
  return s;
}

bool list(QSqlDatabase db, const Filter &filter, QList<Row> *rows, QString *error) {
  const Statement s = listStatement(filter);
  QSqlQuery q(db);
  if (!execBound(q, s.sql, s.values, error)) return false;
  return readRows(q, rows);
}

bool listByState(QSqlDatabase db, const QString &fantasia, const QString &estado, QList<Row> *rows,
                 QString *error) {
  const Statement s = stateStatement(fantasia, estado);
  QSqlQuery q(db);
  if (!execBound(q, s.sql, s.values, error)) return false;
  return readRows(q, rows);
}

// Indexes past the end of `typed` read as empty and so give 0. *out is written only when all six
// fields read, so a refused field leaves the caller's percentages unchanged.
bool readPercentages(const QStringList &typed, Percentages *out, QString *error) {
  Percentages p{};
  // The decimal separator comes from the default QLocale, so "2,5" reads as 2.5 under a locale
  // that uses a comma.
  const QChar decimal = QLocale().decimalPoint().at(0);
  for (int i = 0; i < kInstallments; ++i) {
    const QString text = typed.value(i).trimmed();
    if (text.isEmpty()) continue;
    try {
      p[i] = Routines::readNumber(text, decimal);
    } catch (const Routines::ConversionError &e) {
      *error = QStringLiteral("Com. %1ª: %2").arg(i + 1).arg(QString::fromUtf8(e.what()));
      return false;
    }
  }
  *out = p;
  return true;
}

// *date is reset first, so both a blank text and a refused one leave it invalid.
bool readBaseDate(const QString &typed, QDate *date, QString *error) {
  const QString text = typed.trimmed();
  *date = QDate();
  // A date mask left unfilled counts as blank, which means every date.
  if (text.isEmpty() || text == QStringLiteral("/  /") || text == QStringLiteral("  /  /    ")) return true;
  QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
  // The second format accepts a day or month typed with a single digit.
  if (!d.isValid()) d = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
  if (!d.isValid()) {
    *error = kInvalidDate;
    return false;
  }
  *date = d;
  return true;
}

bool generate(QSqlDatabase db, const Generation &g, const Advance &progress, QString *error) {
  // Only the line's first two characters are used later, so fewer than two cannot name a line.
  if (g.lineText.trimmed().size() < 2) {
    *error = kNoLine;
    return false;
  }
  return inTransaction(
      db,
      [&](QString *failure) {
        QList<int> producers{g.vendedor};
        // A producer code of 0 or below widens the run to every producer of tipo 'J'. The failure
        // text is cleared so that codes() reports a failure only through it.
        if (g.vendedor <= 0) {
          failure->clear();
          producers = codes(db, QStringLiteral("select codigo from fornecedores where tipo = 'J' order by codigo"),
                            failure);
          if (!failure->isEmpty()) return false;
        }
        QList<int> insurers{g.seguradora};
        // In the same way, an insurer code of 0 or below means every row of clientes.
        if (g.seguradora <= 0) {
          failure->clear();
          insurers = codes(db, QStringLiteral("select codigo from clientes order by codigo"), failure);
          if (!failure->isEmpty()) return false;
        }
        QSqlQuery call(db);
        // Prepared once for the twelve arguments: product, the constant 1, insurer, producer, the
        // six percentages, line code and administrator.
        if (!prepareBound(call, procedureStatement(QStringLiteral("sp_i_compersonalizado"), 12), failure))
          return false;
        const QString tipo = g.lineText.left(2);
        int done = 0;
        // Called once per producer, not per insurer: 3 producers and 10 insurers make 30 procedure
        // calls but 3 progress calls, the last reporting 3 of 3.
        for (int producer : producers) {
          for (int insurer : insurers) {
            QVariantList values{g.produto, 1, insurer, producer};
            values << comValues(g.com) << tipo << g.adma;
            if (!execPrepared(call, values, failure)) return false;
          }
          if (progress) progress(++done, int(producers.size()));
        }
        // The audit row is written inside the same transaction, so it is rolled back with the rows
        // when any call fails.
        return Audit::write({.operacao = u'I',
                             .rotina = kRotina,
                             .historico = QStringLiteral("INCLUSÃO GERAL - ") + g.fantasia,
                             .obs = g.lineText},
                            failure, db);
      },
      error);
}

bool update(QSqlDatabase db, const QList<Row> &rows, const Percentages &com, QString *error) {
  return inTransaction(
      db,
      [&](QString *failure) {
        QSqlQuery q(db);
        // Each row by its whole combination: a row of another line, administrator or product of the same
        // insurer and producer is not one of those listed.
        if (!prepareBound(q,
                          QStringLiteral("update com_prod_filial set com1 = ?, com2 = ?, com3 = ?, com4 = ?, "
                                         "com5 = ?, com6 = ? where seguradora = ? and vendedor = ? and filial = ? "
                                         "and produto = ? and tipo <=> ? and adma <=> ?"),
                          failure))
          return false;
        // Every listed row gets the same six percentages; an empty list commits no change.
        for (const Row &r : rows) {
          QVariantList values = comValues(com);
          values << r.seguradora << r.vendedor << r.filial << r.produto
                 << (r.tipo.isNull() ? QVariant() : QVariant(r.tipo)) << r.adma;
          if (!execPrepared(q, values, failure)) return false;
        }
        return true;
      },
      error);
}

bool remove(QSqlDatabase db, int seguradora, const QString &fantasia, const QString &lineText, QString *error) {
  if (seguradora <= 0) {
    *error = kNoInsurer;
    return false;
  }
  QString sql = QStringLiteral("delete from com_prod_filial where seguradora = ?");
  QVariantList values{seguradora};
  // A line text shorter than two characters deletes every row of the insurer, whatever its line.
  if (lineText.trimmed().size() >= 2) {
    sql += QStringLiteral(" and tipo = ?");
    values << lineText.left(2);
  }
  return Audit::commitAudited({.operacao = u'E',
                               .rotina = kRotina,
                               .historico = QStringLiteral("EXCLUSÃO GERAL - ") + fantasia,
                               .obs = lineText},
                              sql, values, error, db);
}

bool updateSales(QSqlDatabase db, const SalesUpdate &u, const Row *selected, const Advance &progress,
                 int *changed, QString *error) {
  // These checks run before the base date is read, so a missing line or selection is reported
  // ahead of a bad date.
  if (u.lineText.trimmed().size() < 2) {
    *error = kNoLineForSales;
    return false;
  }
  if (!selected) {
    *error = kNoRowSelected;
    return false;
  }
  QDate base;
  if (!readBaseDate(u.baseDate, &base, error)) return false;
  // The conditions are built once, outside the transaction; a filter of 0 or below is left out.
  QString sql = QStringLiteral("select codigo from seguros where tipo = ?");
  QVariantList values{u.lineText.left(2)};
  if (base.isValid()) {
    sql += QStringLiteral(" and producao >= ?");
    values << base;
  }
  if (u.seguradora > 0) {
    sql += QStringLiteral(" and seguradora = ?");
    values << u.seguradora;
  }
  if (u.adma > 0) {
    sql += QStringLiteral(" and administradora = ?");
    values << u.adma;
  }
  if (u.vendedor > 0) {
    sql += QStringLiteral(" and produtor = ?");
    values << u.vendedor;
  }
  sql += QStringLiteral(" order by codigo");
  int count = 0;
  const bool ok = inTransaction(
      db,
      [&](QString *failure) {
        // The count starts again from zero inside the work, so *changed reports only the sales of
        // the work that committed.
        count = 0;
        QList<int> sales;
        {
          QSqlQuery q(db);
          // "for update" locks the chosen sales until commit. The inner scope ends the select
          // before the procedure calls run on the same connection.
          if (!execBound(q, sql + QStringLiteral(" for update"), values, failure)) return false;
          while (q.next()) sales << q.value(0).toInt();
        }
        QSqlQuery call(db);
        // Seven arguments: the sale code followed by the selected row's six percentages.
        if (!prepareBound(call, procedureStatement(QStringLiteral("sp_a_seguroscom"), 7), failure)) return false;
        for (int sale : sales) {
          QVariantList args{sale};
          args << comValues(selected->com);
          if (!execPrepared(call, args, failure)) return false;
          ++count;
          if (progress) progress(count, int(sales.size()));
        }
        return Audit::write({.operacao = u'A',
                             .rotina = kRotina,
                             .historico = u.fantasia + QStringLiteral(" - ") + u.lineText + QStringLiteral(" - ") +
                                          u.admaNome,
                             .obs = QStringLiteral("Alteração do Com. Data Base: ") + u.baseDate.trimmed()},
                            failure, db);
      },
      error);
  // *changed is optional and is written only on success.
  if (ok && changed) *changed = count;
  return ok;
}

}  // namespace PersonalCommissions
