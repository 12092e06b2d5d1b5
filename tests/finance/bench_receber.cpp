// The receivables consultation over 200,000 documents through the screen's "Con&sultar": the first rows
// shown (read a page at a time) and the mode's total, beside floors measured in the same run on the same
// rows: a plain query of the first 200 rows in the same order and a plain sum of every net amount. A
// benchmark, not a test: it checks what is listed and summed, nothing about the speed; the targets are
// 0.3 s for the first rows and 1 s for the totals.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>

#include "app/messages.h"
#include "app/programlocale.h"
#include "app/record/dataset.h"
#include "data/session.h"
#include "finance/core/receivables.h"
#include "finance/frmreceber.h"
#include "tests/app/loginfixture.h"
#include "tests/support/benchfigures.h"
#include "tests/support/testdatabase.h"

namespace {

// Each document is one row made by the server from seq_1_to_200000, so this count is both the rows
// written and the size the consultation pages through.
constexpr int kDocuments = 200000;
// Documents go to client firstInsurer + seq mod 50, spreading them evenly: seq 1 goes to
// firstInsurer + 1, seq 50 back to firstInsurer itself.
constexpr int kInsurers = 50;
// Every figure is measured this many times, and BenchFigures reports the best and the median of
// the five.
constexpr int kRuns = 5;

// A single static stream on stdout, so every line of the report goes through the same buffer in
// order.
QTextStream &out() {
  static QTextStream stream(stdout);
  return stream;
}

// Returns the exit status BenchFigures::fail gives, so main can end with it straight away at the
// first thing that goes wrong.
int fail(const QString &what) { return BenchFigures::fail("bench_receber", what); }

QString figures(const QList<double> &ms) { return BenchFigures::bestAndMedian(ms); }

}  // namespace

// The order matters: a fresh database, a user and its login, the seeded rows, then the floors and
// lastly the screen's cases over the same rows.
int main(int argc, char **argv) {
  QApplication app(argc, argv);
  ProgramLocale::apply(QStringLiteral("pt_BR"));
  QString error;
  if (!TestDatabase::openFresh(QStringLiteral("t_bench_receber"), &error)) return fail(error);
  if (!insertUser(QStringLiteral("BENCH"), QStringLiteral("BENCH"), QStringLiteral("5"), &error)) return fail(error);
  Session::instance().login(QStringLiteral("BENCH"));
  ScriptedMessages messages;

  QElapsedTimer seeding;
  seeding.start();
  if (!run(QStringLiteral("insert into clientes (nome, fantasia) select concat('OPERADORA ', seq), "
                          "concat('OPER ', lpad(seq, 3, '0')) from seq_1_to_%1")
               .arg(kInsurers)))
    return fail(QStringLiteral("clientes"));
  // The documents refer to clients by code, so the clients are written first. The amount 10 + (seq
  // mod 997) × 1.37 gives seq 2 an amount of 12.74, and the document number (seq × 7919) mod
  // 1000003 turns seq 1 into P0007919.
  const int firstInsurer = scalar(QStringLiteral("select min(codigo) from clientes")).toInt();
  // Installments over three years around today, one in three settled, amounts with centavos.
  if (!run(QStringLiteral("insert into docreceber (cliente, tipo, doc, emissao, vencto, valor, liquido, nf, parc, "
                          "pgto, valorpago) "
                          "select ? + seq mod ?, 'OU', concat('P', lpad((seq * 7919) mod 1000003, 7, '0')), "
                          "curdate() - interval (seq mod 1095) day - interval 30 day, "
                          "curdate() - interval (seq mod 1095) day + interval 365 day, "
                          "10 + (seq mod 997) * 1.37, 10 + (seq mod 997) * 1.37, concat('AP', seq), 1 + seq mod 12, "
                          "if(seq mod 3 = 0, curdate() - interval (seq mod 700) day, null), "
                          "if(seq mod 3 = 0, 10 + (seq mod 997) * 1.37, null) from seq_1_to_%1")
               .arg(kDocuments),
           {firstInsurer, kInsurers}))
    return fail(QStringLiteral("docreceber"));
  // Refreshes the table statistics after the bulk insert, so the timed queries are planned over
  // the real 200,000 rows.
  run(QStringLiteral("analyze table docreceber, clientes"));
  out() << "bench_receber: " << kDocuments << " documents of " << kInsurers << " insurers, written in "
        << seeding.elapsed() / 1000.0 << " s" << Qt::endl;

  // The floors.
  const Receivables::Filter general{.mode = Receivables::Mode::General};
  // The SQL and bound values that the General mode builds. The floor below reuses them, so it runs
  // the same join the screen pages through.
  const Receivables::Statement listing = Receivables::listing(general);
  QList<double> floorRows, floorSum;
  for (int i = 0; i < kRuns; ++i) {
    // A forward-only query with limit 200 that touches each row's first column, so that the rows
    // are really fetched and not only planned.
    floorRows << BenchFigures::timed([&] {
      QSqlQuery q;
      q.setForwardOnly(true);
      if (!execBound(q, listing.sql + QStringLiteral(" order by D.vencto, D.cod limit 200"), listing.values, nullptr))
        return false;
      while (q.next()) q.value(0);
      return true;
    });
    // The lambda returns false only when the sum is NULL, which is the case when docreceber holds
    // no rows.
    floorSum << BenchFigures::timed([] { return !scalar(QStringLiteral("select sum(liquido) from docreceber")).isNull(); });
  }

  // One consultation as the screen offers it: the object names of its radio button and of the
  // label that shows its total, the mode it should produce, the title printed, and whether the
  // chquebrar box is ticked.
  struct Case {
    const char *radio;
    const char *label;
    Receivables::Mode mode;
    const char *title;
    bool byInsurer = false;
  };
  const QList<Case> cases{{"rbgeral", "lbtotal", Receivables::Mode::General, "\"Geral\""},
                          {"rb5", "lbaberto", Receivables::Mode::Open, "\"Em Aberto\""},
                          {"rb1", "lbvencidos", Receivables::Mode::Overdue, "\"Vencidas\""},
                          {"rbgeral", "lbtotal", Receivables::Mode::General, "\"Geral\" by insurer", true},
                          {"rb5", "lbaberto", Receivables::Mode::Open, "\"Em Aberto\" by insurer", true},
                          {"rb1", "lbvencidos", Receivables::Mode::Overdue, "\"Vencidas\" by insurer", true}};
  for (const Case &c : cases) {
    const Receivables::Filter filter{.mode = c.mode, .byInsurer = c.byInsurer};
    Money expected;
    // The expected total comes straight from Receivables, once per case. The screen's label must
    // show it.
    if (!Receivables::totalOf(QSqlDatabase::database(), filter, &expected, &error)) return fail(error);
    QList<double> shown, totals, firstRows;
    for (int i = 0; i < kRuns; ++i) {
      // A new screen on each run, so every click starts from a freshly built screen and not from
      // the previous run's dataset.
      TFrmReceber screen;
      screen.resize(1200, 640);
      screen.show();
      // Lets the shown screen finish its pending events before the radio button and the checkbox
      // are set.
      QCoreApplication::processEvents();
      screen.findChild<QRadioButton *>(QLatin1String(c.radio))->setChecked(true);
      screen.findChild<QCheckBox *>(QStringLiteral("chquebrar"))->setChecked(c.byInsurer);
      auto *consult = screen.findChild<QPushButton *>(QStringLiteral("btconsultar"));
      // The timed span is the click plus a single pass of events. It counts as done only when the
      // dataset holds at least one row.
      shown << BenchFigures::timed([&] {
        consult->click();
        QCoreApplication::processEvents();  // the grid painted with its first rows
        return screen.dataset()->rowCount() > 0;
      });
      const QString total = screen.findChild<QLabel *>(QLatin1String(c.label))->text();
      // The label must match the formatted expected total. An empty label fails even when the two
      // texts agree.
      if (total != Receivables::totalText(expected) || total.isEmpty())
        return fail(QStringLiteral("%1: total %2, expected %3").arg(c.title, total, expected.toString()));
      // The two halves of the command on their own.
      totals << BenchFigures::timed([&] {
        // A fresh Money on every run, compared with the expected total, so a differing sum makes
        // the timed lambda return false.
        Money sum;
        return Receivables::totalOf(QSqlDatabase::database(), filter, &sum, nullptr) && sum == expected;
      });
      firstRows << BenchFigures::timed([&] {
        // Closing the dataset and opening it again reruns its query alone, without the total that
        // the click also computes.
        screen.dataset()->close();
        return screen.dataset()->open() && screen.dataset()->rowCount() > 0;
      });
    }
    out() << "  " << c.title << " (total " << expected.toString() << "): consultation shown " << figures(shown)
          << "; its total alone " << figures(totals) << "; its first rows alone " << figures(firstRows) << Qt::endl;
  }
  // The floors are printed after every case, from the figures gathered before the cases ran.
  out() << "  floor, plain first 200 rows of the same join in the same order: " << figures(floorRows) << Qt::endl;
  out() << "  floor, plain sum of every net amount: " << figures(floorSum) << Qt::endl;
  // Getting this far means every case's label matched its expected total.
  return 0;
}
