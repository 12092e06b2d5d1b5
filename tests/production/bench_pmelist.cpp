// Opening the PME screen's list "Geral" over 200,000 company sales: the time from the click to the
// first rows shown, beside the floor measured in the same run (a plain query of the first 100 rows of the
// same join, in the same order) and the whole list read in one query (what a list read before it is
// shown would cost). A benchmark, not a test: it checks what was shown, nothing about the speed; the
// target is under 0.3 s.
#include <QApplication>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>

#include "app/messages.h"
#include "app/programlocale.h"
#include "app/record/dataset.h"
#include "app/record/recordgrid.h"
#include "data/session.h"
#include "production/core/pmelist.h"
#include "production/frmplanosaudeemp.h"
#include "tests/app/loginfixture.h"
#include "tests/production/salesdata.h"
#include "tests/support/benchfigures.h"
#include "tests/support/testdatabase.h"

namespace {

constexpr int kSales = 200000;
constexpr int kCompanies = 20000;
constexpr int kRuns = 5;

QTextStream &out() {
  static QTextStream stream(stdout);
  return stream;
}

int fail(const QString &what) { return BenchFigures::fail("bench_pmelist", what); }

QString figures(const QList<double> &ms) { return BenchFigures::bestAndMedian(ms); }

double readRows(const QString &sql, const QVariantList &values, int *count) {
  QElapsedTimer t;
  t.start();
  QSqlQuery q;
  q.setForwardOnly(true);
  QString error;
  *count = 0;
  if (!execBound(q, sql, values, &error)) return -1;
  while (q.next()) {
    q.value(0);
    ++*count;
  }
  return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  ProgramLocale::apply(QStringLiteral("pt_BR"));
  QString error;
  if (!TestDatabase::openFresh(QStringLiteral("t_bench_pmelist"), &error)) return fail(error);
  if (!insertUser(QStringLiteral("BENCH"), QStringLiteral("BENCH"), QStringLiteral("5"), &error)) return fail(error);
  Session::instance().login(QStringLiteral("BENCH"));
  ScriptedMessages messages;

  const Catalogue cat = seedCatalogue();
  QElapsedTimer seeding;
  seeding.start();
  if (!run(QStringLiteral("insert into seguros_clientes (cnpj_cpf, nome) select lpad(seq, 14, '0'), "
                          "concat('EMPRESA ', seq) from seq_1_to_%1")
               .arg(kCompanies)))
    return fail(QStringLiteral("empresas"));
  const int firstCompany = scalar(QStringLiteral("select min(codigo) from seguros_clientes where nome like 'EMPRESA %'")).toInt();
  // Proposal numbers in an order of their own, so the list's order is not the order of insertion.
  if (!run(QStringLiteral("insert into seguros (tipo, segurado, produto, proposta, seguradora, vendedor, status_prop, "
                          "producao, efetivacao, operador, data_operacao) "
                          "select '01', ? + seq mod ?, ?, concat('P', lpad((seq * 7919) mod 1000003, 7, '0')), "
                          "if(seq mod 2, ?, ?), ?, 1 + seq mod 8, '2024-03-10', '2024-04-01', 'BENCH', '2024-03-10' "
                          "from seq_1_to_%1")
               .arg(kSales),
           {firstCompany, kCompanies, cat.produto, cat.bradesco, cat.amil, cat.vendedor}))
    return fail(QStringLiteral("vendas"));
  run(QStringLiteral("analyze table seguros, seguros_clientes"));
  out() << "bench_pmelist: " << kSales << " company sales of " << kCompanies << " companies, written in "
        << seeding.elapsed() / 1000.0 << " s" << Qt::endl;

  const PmeList::Statement geral = PmeList::search(PmeList::Option::Geral, {});
  const QString order = QStringLiteral(" order by S.proposta, S.codigo");
  QList<double> floor, whole, shown;
  int floorRows = 0, wholeRows = 0;
  for (int i = 0; i < kRuns; ++i) {
    floor << readRows(geral.sql + order + QStringLiteral(" limit 100"), geral.values, &floorRows);
    if (i < 2) whole << readRows(geral.sql + order, geral.values, &wholeRows);
  }

  QString firstShown;
  int listed = 0;
  double perPage = 0;
  for (int i = 0; i < kRuns; ++i) {
    TFrmPlanoSaudeEmp screen;
    screen.resize(1200, 640);
    screen.show();
    QCoreApplication::processEvents();
    auto *geralOption = screen.findChild<QRadioButton *>(QStringLiteral("rbgeral"));
    QElapsedTimer t;
    t.start();
    geralOption->click();
    QCoreApplication::processEvents();  // the grid painted with its first rows
    shown << t.nsecsElapsed() / 1e6;
    listed = screen.dataset()->rowCount();
    firstShown = screen.grid()->cellText(0, 1);
    if (i == 0) {
      // Reading on as the grid is scrolled: the pages up to the 20,000th proposal.
      QElapsedTimer reading;
      reading.start();
      int pages = 0;
      while (screen.dataset()->rowCount() < 20000 && screen.dataset()->fetchMore()) ++pages;
      perPage = reading.nsecsElapsed() / 1e6 / qMax(1, pages);
      if (screen.dataset()->rowCount() < 20000) return fail(QStringLiteral("read on to %1").arg(screen.dataset()->rowCount()));
    }
  }
  const QString expectedFirst =
      scalar(QStringLiteral("select proposta from (%1) L order by proposta, codigo limit 1").arg(geral.sql), geral.values)
          .toString();
  if (floorRows != 100 || wholeRows != kSales || listed <= 0 || firstShown != expectedFirst)
    return fail(QStringLiteral("listed %1, first %2 (expected %3), floor rows %4, whole rows %5")
                    .arg(listed)
                    .arg(firstShown, expectedFirst)
                    .arg(floorRows)
                    .arg(wholeRows));

  out() << "  list \"Geral\" shown (first " << listed << " rows): " << figures(shown) << Qt::endl;
  out() << "  each further page read as the grid scrolls (to the 20,000th row): " << QString::number(perPage, 'f', 1)
        << " ms" << Qt::endl;
  out() << "  floor, the first 100 rows of the same join in the same order: " << figures(floor) << Qt::endl;
  out() << "  the whole list in one query: " << figures(whole) << Qt::endl;
  return 0;
}
