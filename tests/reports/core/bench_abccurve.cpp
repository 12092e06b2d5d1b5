// The PME curve over 500,000 sales (400,000 of them company plans of one year, by 1,600 sellers), beside
// a floor measured in the same run on the same rows: a plain GROUP BY of the sellers' sums. A benchmark,
// not a test: it checks that the curve's total is the plain query's, nothing about the speed; the target
// is within 2× of the floor.
#include <QCoreApplication>
#include <QSqlQuery>
#include <QTextStream>

#include "reports/core/abccurve.h"
#include "tests/support/benchfigures.h"
#include "tests/support/testdatabase.h"

namespace {

constexpr int kSales = 500000;
constexpr int kSellers = 2000;
constexpr int kRuns = 5;

int fail(const QString &what) { return BenchFigures::fail("bench_abccurve", what); }

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QString error;
  if (!TestDatabase::openFresh(QStringLiteral("t_bench_abccurve"), &error)) return fail(error);
  QSqlDatabase db = QSqlDatabase::database();

  // Built by the server from its sequence tables: four sales in five are company plans, the rest
  // individual and Auto; amounts of whole centavos; every seller passes through one of 50 producers.
  const double built = BenchFigures::timed([&] {
    return run(QStringLiteral("insert into fornecedores (codigo, tipo, nome, fantasia, apelido, funcao) "
                              "select seq, if(seq <= 50, 'J', 'F'), concat('NOME ', seq), concat('REPASSE ', seq), "
                              "concat('VENDEDOR ', seq), 'VENDEDOR' from seq_1_to_%1")
                   .arg(kSellers),
               {}, &error) &&
           run(QStringLiteral("insert into seguros (tipo, producao, vendedor, produtor, vlrcomissionado, v18, v23, "
                              "seguradora, produto, proposta) "
                              "select case seq % 10 when 0 then '02' when 5 then '03' else '01' end, "
                              "'2024-01-01' + interval (seq % 366) day, 1 + seq % %2, 1 + seq % 50, "
                              "(100 + (seq * 7919) % 250000) / 100, seq % 7, seq % 3, 1, 1, seq "
                              "from seq_1_to_%1")
                   .arg(kSales)
                   .arg(kSellers),
               {}, &error) &&
           run(QStringLiteral("analyze table seguros, fornecedores"), {}, &error);
  });
  if (built < 0) return fail(error);

  AbcCurve::Filter filter;
  filter.start = QDate(2024, 1, 1);
  filter.end = QDate(2024, 12, 31);
  filter.bySeller = true;
  QList<double> curve, plain;
  AbcCurve::Ranking ranking;
  double plainTotal = 0;
  int plainRows = 0;
  for (int r = 0; r < kRuns; ++r) {
    curve << BenchFigures::timed([&] { return AbcCurve::rank(db, AbcCurve::Curve::Pme, filter, &ranking, &error); });
    if (curve.last() < 0) return fail(error);
    plain << BenchFigures::timed([&] {
      QSqlQuery q(db);
      if (!execBound(q,
                     QStringLiteral("select vendedor, sum(vlrcomissionado) from seguros "
                                    "where tipo = '01' and producao between ? and ? group by vendedor"),
                     {filter.start, filter.end}, &error))
        return false;
      plainTotal = 0;
      plainRows = 0;
      for (; q.next(); ++plainRows) plainTotal += q.value(1).toDouble();
      return true;
    });
    if (plain.last() < 0) return fail(error);
  }
  const qint64 sales = rows(QStringLiteral("select count(*) from seguros where tipo = '01'"));
  if (ranking.entries.size() != plainRows || std::llround(plainTotal * 100) != ranking.total.centavos())
    return fail(QStringLiteral("%1 sellers, total %2; the plain query's %3")
                    .arg(ranking.entries.size())
                    .arg(ranking.total.toString())
                    .arg(plainTotal, 0, 'f', 2));

  std::sort(curve.begin(), curve.end());
  std::sort(plain.begin(), plain.end());
  QTextStream out(stdout);
  out << "fixture of " << kSales << " sales built in " << QString::number(built / 1000, 'f', 1) << " s" << Qt::endl;
  out << "PME curve of " << sales << " company sales, " << plainRows << " sellers: " << BenchFigures::bestAndMedian(curve)
      << Qt::endl;
  out << "floor, plain GROUP BY of the same rows: " << BenchFigures::bestAndMedian(plain) << Qt::endl;
  out << QStringLiteral("curve / plain GROUP BY: %1×").arg(curve.at(kRuns / 2) / plain.at(kRuns / 2), 0, 'f', 2)
      << Qt::endl;
  return 0;
}
