// The monthly processing of a month with 1,000,000 ledger rows over 20 accounts, each row booked to one of the
// 408 leaves of a 500-account chart, with and without the chart option, each beside its floor measured in the
// same run on the same rows: a plain GROUP BY of the month's rows by what that processing totals — by account, or
// by account and chart account. A benchmark, not a test: it checks the totals it wrote, nothing about the speed;
// the target is within 2× of the floor.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTextStream>

#include "data/connection.h"
#include "data/session.h"
#include "finance/core/balances.h"
#include "tests/support/benchfigures.h"
#include "tests/support/testdatabase.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kRuns = 3;

int fail(const QString &what) { return BenchFigures::fail("bench_processamento", what); }

// The chart: 4 first levels, 2 below each down to the third level, 4 fourth-level accounts under each third
// and 6 or 7 leaves under each fourth: 4 + 8 + 16 + 64 + 408 = 500 accounts. The leaves are numbered 0..407
// in bench_folhas, for the ledger rows to pick one each.
bool buildChart(QString *error) {
  QStringList codes, leaves;
  int fourth = 0;
  for (int a = 1; a <= 4; ++a) {
    const QString l1 = QString::number(a);
    codes << l1;
    for (int b = 1; b <= 2; ++b) {
      const QString l2 = l1 + QString::number(b);
      codes << l2;
      for (int c = 1; c <= 2; ++c) {
        const QString l3 = l2 + QString::number(c);
        codes << l3;
        for (int d = 1; d <= 4; ++d) {
          const QString l4 = l3 + QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
          codes << l4;
          const int count = fourth++ < 24 ? 7 : 6;  // 24 × 7 + 40 × 6 = 408
          for (int e = 1; e <= count; ++e) leaves << l4 + QStringLiteral("%1").arg(e, 3, 10, QLatin1Char('0'));
        }
      }
    }
  }
  if (!execBound(QSqlDatabase::database(), "create table bench_folhas (n int primary key, codigo varchar(8))", {}, error))
    return false;
  QSqlDatabase db = QSqlDatabase::database();
  BatchInsert chart(db, QStringLiteral("planocontas"), {"codigo", "descricao", "chave"});
  BatchInsert numbered(db, QStringLiteral("bench_folhas"), {"n", "codigo"});
  QList<QVariantList> rows, leafRows;
  for (const QString &c : codes + leaves) rows.append({c, QStringLiteral("CONTA ") + c, c});
  for (int i = 0; i < leaves.size(); ++i) leafRows.append({i, leaves.at(i)});
  if (codes.size() + leaves.size() != 500 || leaves.size() != 408) {
    *error = QStringLiteral("the chart has %1 accounts").arg(codes.size() + leaves.size());
    return false;
  }
  return chart.insert(rows, error) && numbered.insert(leafRows, error);
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QString error;
  if (!TestDatabase::openFresh(QStringLiteral("t_bench_processamento"), &error)) return fail(error);
  Session::instance().login(QStringLiteral("BENCH"));
  QSqlDatabase db = QSqlDatabase::database();
  QElapsedTimer built;
  built.start();
  // Set-based: every row made by the server from a sequence. 1,000,000 rows in March 2025, a tenth of that in
  // February and in April (rows the processing must leave out), one in four a debit.
  const QString fill = QStringLiteral(
      "insert into financeiro (conta, data, tipo, credito, debito, planoconta, historico) "
      "select concat('C', lpad(seq mod 20, 2, '0')), date_add(?, interval seq mod %1 day), "
      "if(seq mod 4 = 3, 'D', 'C'), if(seq mod 4 = 3, null, 10 + (seq mod 997) * 1.37), "
      "if(seq mod 4 = 3, 5 + (seq mod 89) * 0.73, null), f.codigo, 'MOVIMENTO' "
      "from seq_1_to_%2 s join bench_folhas f on f.n = s.seq mod 408");
  if (!buildChart(&error) ||
      !execBound(db,
                 "insert into contascorrente (conta, descricao) select concat('C', lpad(seq, 2, '0')), "
                 "concat('CONTA ', seq) from seq_0_to_19",
                 {}, &error) ||
      !execBound(db, fill.arg(31).arg(kRows), {QDate(2025, 3, 1)}, &error) ||
      !execBound(db, fill.arg(28).arg(kRows / 10), {QDate(2025, 2, 1)}, &error) ||
      !execBound(db, fill.arg(30).arg(kRows / 10), {QDate(2025, 4, 1)}, &error) ||
      !execBound(db, "analyze table financeiro, planocontas, contascorrente", {}, &error))
    return fail(error);
  QTextStream out(stdout);
  out << QStringLiteral("fixture: %1 ledger rows, 20 accounts, 500 chart accounts, built in %2 s")
             .arg(rows("select count(*) from financeiro"))
             .arg(built.elapsed() / 1000.0, 0, 'f', 1)
      << Qt::endl;

  QList<double> plain, plainByChart, processing, accountsOnly;
  qlonglong plainCount = 0;
  // the month's credits and debits grouped by `keys`, each group read: *count the groups
  auto groupBy = [&](const QString &keys, qlonglong *count) {
    return BenchFigures::timed([&] {
      QSqlQuery q(db);
      q.setForwardOnly(true);
      if (!execBound(q,
                     QStringLiteral("select %1, sum(credito), sum(debito) from financeiro where data between ? and ? "
                                    "group by %1")
                         .arg(keys),
                     {QDate(2025, 3, 1), QDate(2025, 3, 31)}, &error))
        return false;
      *count = 0;
      while (q.next()) ++*count;
      return true;
    });
  };
  for (int run = 0; run < kRuns; ++run) {
    qlonglong groups = 0;
    plain << groupBy(QStringLiteral("conta"), &plainCount);
    plainByChart << groupBy(QStringLiteral("conta, planoconta"), &groups);
    processing << BenchFigures::timed([&] {
      Balances::Processed p;
      return Balances::processMonth(db, 3, 2025, true, &p, &error);
    });
    accountsOnly << BenchFigures::timed([&] {
      Balances::Processed p;
      return Balances::processMonth(db, 3, 2025, false, &p, &error);
    });
    if (plain.last() < 0 || plainByChart.last() < 0 || processing.last() < 0 || accountsOnly.last() < 0)
      return fail(error);
  }
  // What was written is the month's: every account's credits and the chart's top levels add up to the ledger's.
  const QVariant ledger = scalar("select round(sum(credito), 2) from financeiro where data between '2025-03-01' and "
                                 "'2025-03-31'");
  const QVariant accounts = scalar("select round(sum(cred3), 2) from contascorrente_saldo where ano = '2025'");
  const QVariant top = scalar("select round(sum(cred3), 2) from planocontas where length(codigo) = 1");
  if (plainCount != 20 || ledger.toString() != accounts.toString() || ledger.toString() != top.toString())
    return fail(QStringLiteral("totals differ: ledger %1, accounts %2, chart %3")
                    .arg(ledger.toString(), accounts.toString(), top.toString()));

  for (QList<double> *figures : {&plain, &plainByChart, &processing, &accountsOnly})
    std::sort(figures->begin(), figures->end());
  auto median = [](const QList<double> &figures) { return figures.at(figures.size() / 2); };
  out << "plain GROUP BY of the month by account:                " << BenchFigures::bestAndMedian(plain, 0)
      << Qt::endl;
  out << "monthly processing, accounts only:                     " << BenchFigures::bestAndMedian(accountsOnly, 0)
      << Qt::endl;
  out << "plain GROUP BY of the month by account and chart code: " << BenchFigures::bestAndMedian(plainByChart, 0)
      << Qt::endl;
  out << "monthly processing with the chart:                     " << BenchFigures::bestAndMedian(processing, 0)
      << Qt::endl;
  out << QStringLiteral("ratios (medians, target 2×): accounts only %1× its floor; with the chart %2× its floor, "
                        "%3× the GROUP BY by account")
             .arg(median(accountsOnly) / median(plain), 0, 'f', 2)
             .arg(median(processing) / median(plainByChart), 0, 'f', 2)
             .arg(median(processing) / median(plain), 0, 'f', 2)
      << Qt::endl;
  return 0;
}
