// The ledger's balance routine over one producer with 100,000 entries in the period, beside floors
// measured in the same run on the same rows: a plain sum of them, and a plain update writing each its own
// value. A benchmark, not a test: it checks the stored balance, nothing about the speed; the target is 1 s.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>

#include "commissions/core/ledger.h"
#include "data/connection.h"
#include "data/transaction.h"
#include "tests/support/benchfigures.h"
#include "tests/support/testdatabase.h"

namespace {

constexpr int kEntries = 100000;
constexpr int kRuns = 5;

int fail(const QString &what) { return BenchFigures::fail("bench_ledgerbalance", what); }

QString figures(const QList<double> &ms) { return BenchFigures::bestAndMedian(ms, 0); }

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QString error;
  if (!TestDatabase::openFresh(QStringLiteral("t_bench_ledgerbalance"), &error)) return fail(error);
  QSqlDatabase db = QSqlDatabase::database();
  const int producer = insertRow(QStringLiteral("fornecedores"),
                                 {{QStringLiteral("tipo"), QStringLiteral("J")}, {QStringLiteral("apelido"), "REPASSE"}});
  const int insurer = insertRow(QStringLiteral("clientes"), {{QStringLiteral("nome"), QStringLiteral("OPERADORA")}});
  const QDate start(2025, 1, 1);
  // 100,000 entries over a year in the order they were typed, about 274 a day, one in four a debit; 1,000
  // more in the days before the period.
  const bool filled = inTransaction(
      db,
      [&](QString *failure) {
        BatchInsert insert(db, QStringLiteral("conta_produtor"),
                           {QStringLiteral("data"), QStringLiteral("repasse"), QStringLiteral("vendedor"),
                            QStringLiteral("seguradora"), QStringLiteral("segurado"), QStringLiteral("historico"),
                            QStringLiteral("credito"), QStringLiteral("debito")},
                           500);
        QList<QVariantList> rows;
        for (int i = -1000; i < kEntries; ++i) {
          const double amount = 10 + (i % 997 + 997) % 997 * 1.37;
          const bool debit = (i & 3) == 3;
          rows.append({start.addDays(qint64(i) * 365 / kEntries - (i < 0 ? 1 : 0)), producer, producer, insurer, 0,
                       QStringLiteral("Pgto Com. Parc. 1"), debit ? 0.0 : amount, debit ? amount : 0.0});
          if (rows.size() == 5000) {
            if (!insert.insert(rows, failure)) return false;
            rows.clear();
          }
        }
        return insert.insert(rows, failure);
      },
      &error);
  if (!filled) return fail(error);
  run(QStringLiteral("analyze table conta_produtor"));

  const Ledger::Filter filter{.start = start, .end = start.addDays(364), .producer = producer};
  QList<double> routine, sum, update;
  for (int r = 0; r < kRuns; ++r) {
    // One more entry before the period: every balance of the period changes, so every run writes them all.
    insertRow(QStringLiteral("conta_produtor"), {{QStringLiteral("data"), start.addDays(-400)},
                                                 {QStringLiteral("repasse"), producer},
                                                 {QStringLiteral("credito"), 1.0 + r}});
    QElapsedTimer t;
    t.start();
    Money opening;
    if (!Ledger::computeBalance(db, filter, &opening, &error)) return fail(error);
    routine << t.nsecsElapsed() / 1e6;

    t.restart();
    const QVariant total = scalar(QStringLiteral("select sum(credito - debito) from conta_produtor "
                                                 "where repasse = ? and data between ? and ?"),
                                  {producer, filter.start, filter.end});
    sum << t.nsecsElapsed() / 1e6;
    if (!total.isValid()) return fail(QStringLiteral("sum failed"));

    t.restart();
    if (!run(QStringLiteral("update conta_produtor set saldo = credito - debito "
                            "where repasse = ? and data between ? and ?"),
             {producer, filter.start, filter.end}))
      return fail(QStringLiteral("update failed"));
    update << t.nsecsElapsed() / 1e6;
  }
  // The check: the last entry's balance is the opening plus every credit less every debit.
  Money opening;
  if (!Ledger::computeBalance(db, filter, &opening, &error)) return fail(error);
  const Money expected =
      Money::fromStored(scalar(QStringLiteral("select sum(credito) - sum(debito) from conta_produtor")));
  const Money last = Money::fromStored(scalar(QStringLiteral("select saldo from conta_produtor where repasse = ? "
                                                             "order by data desc, codigo desc limit 1"),
                                              {producer}));
  if (last != expected) return fail(QStringLiteral("last balance %1, expected %2").arg(last.toString(), expected.toString()));

  std::sort(routine.begin(), routine.end());
  std::sort(update.begin(), update.end());
  QTextStream out(stdout);
  out << "balance routine over " << kEntries << " entries: " << figures(routine) << Qt::endl;
  out << "floor, plain sum of the same rows: " << figures(sum) << Qt::endl;
  out << "floor, plain update of the same rows: " << figures(update) << Qt::endl;
  out << QStringLiteral("routine / plain update: %1×").arg(routine.at(kRuns / 2) / update.at(kRuns / 2), 0, 'f', 2)
      << Qt::endl;
  return 0;
}
