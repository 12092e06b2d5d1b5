// The per-operator PME production report over 500,000 sales of a year, beside a floor measured in the same
// run on the same rows: a plain GROUP BY of the sales per operator. A benchmark, not a test: it checks the
// report's totals against the plain sums, nothing about the speed; the target is within 2× of the floor.
#include <QCoreApplication>
#include <QSqlQuery>
#include <QTextStream>

#include "common/money.h"
#include "reports/core/productionquery.h"
#include "tests/support/benchfigures.h"
#include "tests/support/testdatabase.h"

namespace {

// Also the size of the numeros table (n from 0 to kSales - 1); the sales insert takes every row of
// it, so there is one sale per number.
constexpr int kSales = 500000;
// kOperators must equal the report's row count checked before timing is printed. Every operator
// receives sales: operator 1 gets n MOD 1000 from 0 to 158 (159 values), while operator 40 gets
// only 988 to 999 (12 values).
constexpr int kOperators = 40, kSellers = 200, kProducts = 30, kInsured = 5000;
// After sorting, index kRuns / 2 = 2 is the median run.
constexpr int kRuns = 5;

int fail(const QString &what) { return BenchFigures::fail("bench_productionoperator", what); }

// The registries and the sales, each table in one set-based statement over a numbers table.
bool fill(QString *error) {
  // Ten one-row selects give the digits 0 to 9.
  const QString digits = QStringLiteral("(SELECT 0 d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION "
                                        "ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION "
                                        "ALL SELECT 8 UNION ALL SELECT 9)");
  // Six cross-joined digit sets give 10^6 rows, with each n from 0 to 999999 appearing once; the
  // insert below keeps those under kSales.
  const QString numbers = QStringLiteral("(SELECT a.d + 10 * b.d + 100 * c.d + 1000 * e.d + 10000 * f.d + 100000 * g.d "
                                         "AS n FROM %1 a, %1 b, %1 c, %1 e, %1 f, %1 g)")
                              .arg(digits);
  // The order matters: numeros is filled before the statements that select from it.
  const QStringList statements{
      QStringLiteral("CREATE TABLE numeros (n INT NOT NULL PRIMARY KEY) ENGINE=InnoDB"),
      QStringLiteral("INSERT INTO numeros SELECT n FROM %1 x WHERE n < %2").arg(numbers).arg(kSales),
      QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) SELECT n + 1, CONCAT('OPERADORA ', n), "
                     "CONCAT('OPERADORA ', n) FROM numeros WHERE n < %1")
          .arg(kOperators),
      QStringLiteral("INSERT INTO fornecedores (codigo, tipo, apelido, funcao) SELECT n + 1, 'F', CONCAT('VEND ', n), "
                     "'VENDEDOR' FROM numeros WHERE n < %1")
          .arg(kSellers),
      QStringLiteral("INSERT INTO produtos (codigo, nome, ativo) SELECT n + 1, CONCAT('PLANO ', n), 'S' FROM numeros "
                     "WHERE n < %1")
          .arg(kProducts),
      QStringLiteral("INSERT INTO seguros_clientes (codigo, nome) SELECT n + 1, CONCAT('EMPRESA ', n) FROM numeros "
                     "WHERE n < %1")
          .arg(kInsured),
      // over 2024; operators of uneven weight; one sale in 50 of status 7, lives from 1 to 40
      QStringLiteral("INSERT INTO seguros (tipo, proposta, producao, efetivacao, seguradora, vendedor, produto, "
                     "segurado, status_prop, v18, v23, vlrcomissionado) "
                     "SELECT '01', CONCAT('P', n), DATE_ADD('2024-01-01', INTERVAL n MOD 366 DAY), "
                     "DATE_ADD('2024-02-01', INTERVAL n MOD 300 DAY), 1 + FLOOR((n MOD 1000) * (n MOD 1000) * %1 / 1000000), 1 + n MOD %2, 1 + n MOD %3, "
                     "1 + n MOD %4, IF(n MOD 50 = 0, 7, 1 + n MOD 6), 1 + n MOD 40, n MOD 3, "
                     "ROUND(100 + (n MOD 9973) * 1.37, 2) FROM numeros")
          .arg(kOperators)
          .arg(kSellers)
          .arg(kProducts)
          .arg(kInsured),
      QStringLiteral("ANALYZE TABLE seguros, clientes, fornecedores, produtos, seguros_clientes"),
  };
  // Stops at the first statement that fails, leaving run's message in error.
  for (const QString &sql : statements)
    if (!run(sql, {}, error)) return false;
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QString error;
  if (!TestDatabase::openFresh(QStringLiteral("t_bench_productionoperator"), &error)) return fail(error);
  QSqlDatabase db = QSqlDatabase::database();
  // An empty timed call runs first; its figure is not kept.
  BenchFigures::timed([] { return true; });
  const double built = BenchFigures::timed([&] { return fill(&error); });
  // timed returns a negative figure when its function fails.
  if (built < 0) return fail(error);

  ProductionQuery::Filter filter;
  filter.kind = ProductionQuery::Kind::Pme;
  filter.sale = {QDate(2024, 1, 1), QDate(2024, 12, 31)};
  // Every fixture sale is of type '01' and dated within 2024, since 2024 has 366 days. Only the
  // 10,000 sales with n MOD 50 = 0 have status 7, so this query counts 490,000 sales.
  const QString plainSql = QStringLiteral(
      "SELECT seguradora, COUNT(*), SUM(vlrcomissionado) FROM seguros WHERE tipo = '01' AND status_prop <> 7 "
      "AND producao BETWEEN ? AND ? GROUP BY seguradora");
  QList<double> report, plain;
  QList<QVariantMap> rows;
  qlonglong plainCount = 0;
  // Summed as Money rather than as doubles, so the comparison with the report's total is exact.
  Money plainTotal;
  for (int r = 0; r < kRuns; ++r) {
    report << BenchFigures::timed([&] { return ProductionQuery::operatorRows(db, filter, &rows, &error); });
    if (report.last() < 0) return fail(error);
    plain << BenchFigures::timed([&] {
      QSqlQuery q(db);
      if (!execBound(q, plainSql, {filter.sale.start, filter.sale.end}, &error)) return false;
      // Reset on every run, so the figures checked afterwards are those of the last run.
      plainCount = 0;
      plainTotal = Money();
      while (q.next()) {
        plainCount += q.value(1).toLongLong();
        plainTotal += Money::fromStored(q.value(2));
      }
      return true;
    });
    if (plain.last() < 0) return fail(error);
  }
  // The check: the report's operators hold every sale the plain query counts, and the same amount.
  qlonglong count = 0;
  Money total;
  for (const QVariantMap &row : rows) {
    count += row.value(QStringLiteral("qtd")).toLongLong();
    total += Money::fromStored(row.value(QStringLiteral("total")));
  }
  // The report must list all 40 operators and match the plain query's count and amount exactly.
  if (rows.size() != kOperators || count != plainCount || total != plainTotal)
    return fail(QStringLiteral("report %1 operators, %2 sales, %3; plain %4 sales, %5")
                    .arg(rows.size())
                    .arg(count)
                    .arg(total.toString())
                    .arg(plainCount)
                    .arg(plainTotal.toString()));

  std::sort(report.begin(), report.end());
  std::sort(plain.begin(), plain.end());
  QTextStream out(stdout);
  out << "fixture of " << kSales << " sales built in " << QString::number(built / 1000, 'f', 1) << " s" << Qt::endl;
  out << "per-operator PME report over " << count << " sales: " << BenchFigures::bestAndMedian(report, 0) << Qt::endl;
  out << "floor, plain GROUP BY of the same rows: " << BenchFigures::bestAndMedian(plain, 0) << Qt::endl;
  // The ratio of the two medians, the figure compared with the 2× target.
  out << QStringLiteral("report / plain GROUP BY: %1×").arg(report.at(kRuns / 2) / plain.at(kRuns / 2), 0, 'f', 2)
      << Qt::endl;
  return 0;
}
