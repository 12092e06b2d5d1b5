// The reconciliation of 20,000 sales with 24 installments each (480,000 expected installments, 100,000 of
// them settled by statements, 1,000 statement lines without sale in ten batches) beside a floor measured in the same run
// on the same rows: a plain join of the expected installments with their receivables, read whole. A
// benchmark, not a test: it checks the counts, nothing about the speed; the target is within 3× the join.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>

#include "commissions/core/reconciliation.h"
#include "data/connection.h"
#include "data/transaction.h"
#include "tests/support/benchfigures.h"
#include "tests/support/testdatabase.h"

namespace {

// Sizes of the load: 20,000 sales of 24 installments make 480,000 expected installments, the first
// 100,000 of them by cod get settled, and 1,000 statement lines match no sale.
constexpr int kSales = 20000;
constexpr int kInstallments = 24;
constexpr int kSettled = 100000;
constexpr int kNoSale = 1000;
constexpr int kOperators = 10;
constexpr int kRuns = 3;

int fail(const QString &what) { return BenchFigures::fail("bench_reconciliation", what); }

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QString error;
  if (!TestDatabase::openFresh(QStringLiteral("t_bench_reconciliation"), &error)) return fail(error);
  QSqlDatabase db = QSqlDatabase::database();
  // Installment p falls due first.addMonths(p - 1), so p = 1 on 2024-01-10 and p = 24 on
  // 2025-12-10, all inside the filter's 2024-01-01 to 2025-12-31; the join must therefore read
  // every one of the 480,000.
  const QDate first(2024, 1, 10);
  const bool filled = inTransaction(
      db,
      [&](QString *failure) {
        // Operators get codigo 1 to 10 explicitly because sales point at them by 1 + s %
        // kOperators: s = 1 gives 2, s = 10 gives 1.
        for (int o = 1; o <= kOperators; ++o)
          if (!execBound(db, QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) VALUES (?, ?, ?)"),
                         {o, QStringLiteral("OPERADORA %1").arg(o), QStringLiteral("OP%1").arg(o)}, failure))
            return false;
        BatchInsert sales(db, QStringLiteral("seguros"),
                          {QStringLiteral("codigo"), QStringLiteral("proposta"), QStringLiteral("seguradora"),
                           QStringLiteral("vendedor"), QStringLiteral("produtor"), QStringLiteral("produto"),
                           QStringLiteral("producao")},
                          1000);
        BatchInsert installments(db, QStringLiteral("docreceber"),
                                 {QStringLiteral("cliente"), QStringLiteral("doc"), QStringLiteral("emissao"),
                                  QStringLiteral("vencto"), QStringLiteral("valor"), QStringLiteral("liquido"),
                                  QStringLiteral("parc"), QStringLiteral("producao")},
                                 1000);
        QList<QVariantList> saleRows, rows;
        for (int s = 1; s <= kSales; ++s) {
          const QString proposal = QStringLiteral("P%1").arg(s);
          const int op = 1 + s % kOperators;
          saleRows.append({s, proposal, op, 1, 1 + s % 50, 1, QDate(2023, 12, 1)});
          for (int p = 1; p <= kInstallments; ++p)
            rows.append({op, proposal, QDate(2023, 12, 1), first.addMonths(p - 1), 100.0, 10.0 + s % 97 + p / 100.0,
                         p, s});
          // 24,000 rows is 1,000 sales of 24 installments, so each flush writes a whole set of
          // sales together with their installments.
          if (rows.size() >= 24000) {
            if (!sales.insert(saleRows, failure) || !installments.insert(rows, failure)) return false;
            saleRows.clear();
            rows.clear();
          }
        }
        // Writes whatever the loop left; with 20,000 sales every flush already happened at 24,000
        // rows and these lists are empty.
        if (!sales.insert(saleRows, failure) || !installments.insert(rows, failure)) return false;
        // the statements' settlements: every installment of the first sales, some of them short
        if (!execBound(db,
                       QStringLiteral("UPDATE docreceber SET pgto = DATE_ADD(vencto, INTERVAL 5 DAY), "
                                      "valorpago = IF(cod % 10 = 0, liquido - 1, liquido), conta = 'BB', "
                                      "docorigem = 'EXTRATO.XLSX' ORDER BY cod LIMIT ?"),
                       {kSettled}, failure))
          return false;
        // the lines without sale of ten statement batches, each kept with its batch and sheet row
        BatchInsert batches(db, QStringLiteral("lote_extrato"),
                            {QStringLiteral("lote"), QStringLiteral("arquivo"), QStringLiteral("sha256"),
                             QStringLiteral("layout"), QStringLiteral("data_credito"), QStringLiteral("usuario"),
                             QStringLiteral("inicio")});
        BatchInsert lines(db, QStringLiteral("retorno"),
                          {QStringLiteral("data_pgto"), QStringLiteral("valor_doc"), QStringLiteral("apolice"),
                           QStringLiteral("parcela"), QStringLiteral("obs"), QStringLiteral("lote"),
                           QStringLiteral("linha")},
                          1000);
        QList<QVariantList> batchRows, noSale;
        constexpr int kBatches = 10;
        for (int b = 1; b <= kBatches; ++b)
          batchRows.append({b, QStringLiteral("EXTRATO%1.XLSX").arg(b), QString(64, u'0'), QStringLiteral("HUMANA"),
                            first.addDays(b * 60), QStringLiteral("BENCH"), QDateTime(first, QTime(9, 0))});
        for (int i = 0; i < kNoSale; ++i) {
          // Lines go round-robin over the ten batches, 100 each, and i / kBatches numbers them as
          // sheet rows 2 to 101 within their batch.
          const int b = 1 + i % kBatches;
          noSale.append({first.addDays(b * 60), 12.5, QStringLiteral("X%1").arg(i), 1, QStringLiteral("NÃO LOC."), b,
                         2 + i / kBatches});
        }
        return batches.insert(batchRows, failure) && lines.insert(noSale, failure);
      },
      &error);
  if (!filled) return fail(error);
  // Statistics are refreshed once after the load, before any timing, and the outcome of this call
  // is not checked.
  run(QStringLiteral("analyze table docreceber, parcela_prevista, seguros"));

  Reconciliation::Filter filter;
  filter.from = QDate(2024, 1, 1);
  filter.to = QDate(2025, 12, 31);
  // A fixed today keeps the routine's result independent of the day the benchmark runs.
  filter.today = QDate(2025, 6, 1);
  QList<double> routine, join;
  // Declared outside the loop, so the checks after it look at what the last run wrote.
  Reconciliation::Result result;
  for (int r = 0; r < kRuns; ++r) {
    QElapsedTimer t;
    t.start();
    if (!Reconciliation::reconcile(db, filter, &result, &error)) return fail(error);
    routine << t.nsecsElapsed() / 1e6;

    t.restart();
    // Forward-only lets the driver hand rows over without keeping them for scrolling back, the
    // cheapest way to read the whole join.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!execBound(q,
                   QStringLiteral("SELECT p.producao, p.parc, p.cliente, p.vencto, p.liquido, d.pgto, d.valorpago, "
                                  "d.docorigem FROM parcela_prevista p JOIN docreceber d ON d.producao = p.producao "
                                  "AND d.parc = p.parc WHERE p.vencto BETWEEN ? AND ?"),
                   {filter.from, filter.to}, &error))
      return fail(error);
    // Each row's liquido is converted and summed so the floor pays for fetching values too, not
    // just for stepping over rows.
    qint64 n = 0;
    Money sum;
    while (q.next()) {
      ++n;
      sum += Money::fromStored(q.value(4));
    }
    join << t.nsecsElapsed() / 1e6;
    // The join must yield exactly one row per expected installment, 480,000, or the floor measured
    // something else.
    if (n != qint64(kSales) * kInstallments) return fail(QStringLiteral("join read %1 rows").arg(n));
  }
  // The routine reports one line per expected installment plus one per statement line without
  // sale: 480,000 + 1,000 = 481,000.
  const qsizetype expected = qsizetype(kSales) * kInstallments + kNoSale;
  if (result.lines.size() != expected)
    return fail(QStringLiteral("%1 lines, expected %2").arg(result.lines.size()).arg(expected));
  // The settling UPDATE pays liquido - 1 where cod % 10 = 0; over the first 100,000 cods in order
  // that is one in ten, so 10,000 divergent lines.
  if (result.bySituation.value(Reconciliation::Situation::Divergente).lines != kSettled / 10)
    return fail(QStringLiteral("divergent lines: %1").arg(result.bySituation.value(Reconciliation::Situation::Divergente).lines));

  // Sorted so index kRuns / 2, here 1 of 0 to 2, is the median and the best time comes first.
  std::sort(routine.begin(), routine.end());
  std::sort(join.begin(), join.end());
  QTextStream out(stdout);
  out << "reconciliation of " << kSales << " sales x " << kInstallments << " installments, " << kSettled
      << " settled: " << BenchFigures::bestAndMedian(routine, 0) << Qt::endl;
  out << "floor, plain join of the same rows: " << BenchFigures::bestAndMedian(join, 0) << Qt::endl;
  // The ratio compares medians, the figure the target of 3× is meant for.
  out << QStringLiteral("reconciliation / join: %1×").arg(routine.at(kRuns / 2) / join.at(kRuns / 2), 0, 'f', 2)
      << Qt::endl;
  return 0;
}
