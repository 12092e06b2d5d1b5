// The three ABC curves through velmora --relatorio, run as the program itself over a brokerage of 35
// sellers: the PDF (read back with pdftotext: the ranking's texts page by page, then the Pareto chart's
// page with its axis titles and the names of its first bars), the CSV and the xlsx (read back with
// openpyxl) each equal to what the same declaration lays out here for the preview, with the share,
// cumulative share and class of the ranking; an empty period, whose chart page says there is nothing.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

#include "app/programlocale.h"
#include "common/report/layout.h"
#include "common/report/registry.h"
#include "common/report/table.h"
#include "data/session.h"
#include "reports/abccurvereports.h"
#include "reports/paretochart.h"
#include "tests/app/loginfixture.h"
#include "tests/app/reportoutputs.h"
#include "tests/common/spreadsheet/fixtures.h"
#include "tests/production/core/commandprocess.h"
#include "tests/support/testdatabase.h"

class TestAbcCurveReports : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void writesWhatThePreviewShows_data();
  void writesWhatThePreviewShows();
  void listedWithTheirFilters();

 private:
  CommandProcess::Result velmora(const QStringList &arguments);
  QTemporaryDir config_, out_;
};

namespace {

const QString kDatabase = QStringLiteral("t_tst_abccurvereports");
const QString kUser = QStringLiteral("GERENTE");
const QString kPassword = QStringLiteral("CURV4");
constexpr int kSellers = 35, kProducer = 900;

// Seller i (from 1) is "VENDEDOR NN" and sells 100 × i reais of company plans in May, so the ranking runs
// from VENDEDOR 35 down; the odd ones pass through an apostrophed producer.
bool fixture() {
  bool ok = run("insert into fornecedores (codigo, tipo, nome, fantasia, apelido, funcao) values "
                "(?, 'J', 'D''ÁVILA REPASSES LTDA', 'D''ÁVILA REPASSES', 'DAVILA', '')",
                {kProducer});
  for (int i = 1; i <= kSellers; ++i) {
    const QString name = QStringLiteral("VENDEDOR %1").arg(i, 2, 10, QChar(u'0'));
    ok = ok && run("insert into fornecedores (codigo, tipo, nome, apelido, funcao) values (?, 'F', ?, ?, 'VENDEDOR')",
                   {i, name + QStringLiteral(" SILVA"), name});
    ok = ok && run("insert into seguros (tipo, producao, vendedor, produtor, vlrcomissionado, v18, v23, seguradora, "
                   "produto, proposta) values ('01', ?, ?, ?, ?, ?, 1, 1, 1, ?)",
                   {QDate(2024, 5, 1 + i % 28), i, i % 2 ? kProducer : 0, 100.0 * i + 0.25, i, QString::number(i)});
  }
  // individual plans and life insurance of a few of them
  for (int i = 1; i <= 3; ++i) {
    ok = ok && run("insert into seguros (tipo, producao, vendedor, produtor, vlrcomissionado, vidas, seguradora, "
                   "produto, proposta) values ('02', '2024-05-10', ?, ?, ?, ?, 1, 1, ?)",
                   {i, kProducer, 10.0 * i, i, QStringLiteral("I%1").arg(i)});
    ok = ok && run("insert into seguros (tipo, producao, vendedor, vlrcomissionado, status_prop, seguradora, produto, "
                   "proposta) values (?, '2024-05-11', ?, ?, 1, 1, 1, ?)",
                   {i == 3 ? "17" : "07", i, 55.5, QStringLiteral("V%1").arg(i)});
  }
  return ok;
}


QString shown(double percent) { return QLocale().toString(std::round(percent * 100) / 100, 'f', 2); }

}  // namespace

void TestAbcCurveReports::initTestCase() {
  ProgramLocale::apply(QStringLiteral("pt_BR"));
  QString error;
  QVERIFY2(TestDatabase::openFresh(kDatabase, &error), qPrintable(error));
  QVERIFY2(insertUser(kUser, kPassword, QStringLiteral("5"), &error), qPrintable(error));
  QVERIFY(fixture());
  QVERIFY(config_.isValid() && out_.isValid());
  QVERIFY(CommandProcess::writeConfig(config_.path(), kDatabase));
  registerAbcCurveReports();
  Session::instance().login(kUser);
}

CommandProcess::Result TestAbcCurveReports::velmora(const QStringList &arguments) {
  return CommandProcess::run(VELMORA_EXECUTABLE, arguments, config_.path(), kPassword);
}

void TestAbcCurveReports::writesWhatThePreviewShows_data() {
  QTest::addColumn<QString>("report");
  QTest::addColumn<QStringList>("filters");
  QTest::addColumn<QStringList>("first");  // the names of the first lines, best first
  QTest::addColumn<int>("lines");
  struct Case {
    const char *name, *report;
    QStringList filters, first;
    int lines;
  };
  const QStringList may{"--de", "01/05/2024", "--ate", "31/05/2024"};
  const QList<Case> cases{
      {"pme per seller: 30 bars and the rest", "curva-abc-pme", may + QStringList{"--tipo", "produtor"},
       {"VENDEDOR 35", "VENDEDOR 34", "VENDEDOR 33"}, kSellers},
      {"pme per producer", "curva-abc-pme", may + QStringList{"--repasse", "D'ÁVILA REPASSES"}, {"D'ÁVILA REPASSES"}, 1},
      {"individual plans per seller", "curva-abc-individual",
       may + QStringList{"--linha", "individual", "--tipo", "produtor", "--opcao", "producao"},
       {"VENDEDOR 03", "VENDEDOR 02", "VENDEDOR 01"}, 3},
      {"life, both lines", "curva-abc-auto", may + QStringList{"--ramo", "vida coletivo"},
       {"VENDEDOR 01 SILVA", "VENDEDOR 02 SILVA", "VENDEDOR 03 SILVA"}, 3},
      {"an empty period", "curva-abc-auto", QStringList{"--de", "01/01/2020", "--ate", "31/01/2020", "--ramo", "auto"},
       {}, 0},
  };
  for (const Case &c : cases)
    for (const char *format : {"pdf", "csv", "xlsx"})
      QTest::addRow("%s, %s", c.name, format) << QString::fromLatin1(c.report) << c.filters << c.first << c.lines;
}

void TestAbcCurveReports::writesWhatThePreviewShows() {
  QFETCH(QString, report);
  QFETCH(QStringList, filters);
  QFETCH(QStringList, first);
  QFETCH(int, lines);
  ReportOutputs::Output output;
  ReportOutputs::writeAndLayOut([this](const QStringList &arguments) { return velmora(arguments); }, out_.path(),
                                report, filters, kUser, &output);
  if (QTest::currentTestFailed()) return;
  const auto &[format, path, doc, table, values] = output;
  QString error;
  QCOMPARE(int(table.rows.size()), lines);

  // the printed columns, then the share, the cumulative share and the class of the ranking
  const int printed = int(table.titles.size()) - 3;
  QCOMPARE(table.titles.mid(printed), (QStringList{"Part. %", "Acum. %", "Classe"}));
  AbcCurve::Ranking ranking;
  const AbcCurve::Curve curve = report.endsWith(QLatin1String("pme"))          ? AbcCurve::Curve::Pme
                                : report.endsWith(QLatin1String("individual")) ? AbcCurve::Curve::Individual
                                                                                : AbcCurve::Curve::Auto;
  QVERIFY2(AbcCurve::rank(QSqlDatabase::database(), curve, AbcCurveReports::filterOf(curve, values), &ranking, &error),
           qPrintable(error));
  QCOMPARE(int(ranking.entries.size()), lines);
  QStringList pageTexts;
  for (int p = 0; p + 1 < doc.pageCount(); ++p) pageTexts << doc.pageTexts(p);
  for (int r = 0; r < lines; ++r) {
    const QList<Report::Cell> &row = table.rows.at(r);
    const AbcCurve::Entry &e = ranking.entries.at(r);
    if (r < first.size()) QCOMPARE(row.at(0).text, first.at(r));
    QCOMPARE(row.at(0).text, e.name);
    // each printed cell is on the ranking's pages, in the ranking's order
    for (int c = 0; c < printed; ++c) QVERIFY2(pageTexts.contains(row.at(c).text), qPrintable(row.at(c).text));
    QCOMPARE(row.at(printed).text, shown(e.share));
    QCOMPARE(row.at(printed + 1).text, shown(e.cumulative));
    QCOMPARE(row.at(printed + 2).text, e.grade);
  }
  if (lines > 0) QCOMPARE(table.rows.last().at(printed + 1).text, QStringLiteral("100,00"));

  // the chart's page: its texts, or that there is nothing to draw
  const QStringList chartPage = doc.pageTexts(doc.pageCount() - 1);
  if (lines == 0) {
    QVERIFY(chartPage.contains(ParetoChart::kTitle + QStringLiteral(": ") + ParetoChart::kEmpty));
  } else {
    for (const QString &text : QStringList{ParetoChart::kAmountAxis, ParetoChart::kShareAxis} + first)
      QVERIFY2(chartPage.contains(text), qPrintable(text));
    QCOMPARE(chartPage.contains(ParetoChart::kOthers), lines > ParetoChart::kNamedBars);
  }

  ReportOutputs::compareWritten(format, doc, table, path);
  if (QTest::currentTestFailed()) return;
  if (format == QLatin1String("pdf")) {
    const QStringList pages = ReportOutputs::pdfPages(path);
    // the chart is drawn: its axis titles and its first bars' names are text on the last page
    const QString last = ReportOutputs::bare(pages.last());
    if (lines > 0) {
      for (const QString &text : QStringList{ParetoChart::kTitle, ParetoChart::kAmountAxis, ParetoChart::kShareAxis} + first)
        QVERIFY2(last.contains(ReportOutputs::bare(text)), qPrintable(QStringLiteral("%1 in: %2").arg(text, pages.last())));
      if (lines > ParetoChart::kNamedBars) QVERIFY(last.contains(ParetoChart::kOthers));
    } else {
      QVERIFY(last.contains(ReportOutputs::bare(ParetoChart::kEmpty)));
    }
  } else if (format == QLatin1String("xlsx")) {
    // the workbook's numbers are the ranking's own, not only the table's
    QString unread;
    const QJsonArray sheet = ReportOutputs::xlsxRows(path, &unread);
    QVERIFY2(unread.isEmpty(), qPrintable(unread));
    QCOMPARE(int(sheet.size()), lines + 1);
    for (int c = 0; c < table.titles.size(); ++c)
      QCOMPARE(sheet.at(0).toArray().at(c).toArray().at(1).toString(), table.titles.at(c));
    for (int r = 0; r < lines; ++r) {
      const QJsonArray read = sheet.at(r + 1).toArray();
      const AbcCurve::Entry &e = ranking.entries.at(r);
      QCOMPARE(read.at(0).toArray().at(1).toString(), e.name);
      QCOMPARE(read.at(1).toArray().at(1).toDouble(), e.amount.toDouble());
      QCOMPARE(read.at(printed).toArray().at(1).toDouble(), std::round(e.share * 100) / 100);
      QCOMPARE(read.at(printed + 1).toArray().at(1).toDouble(), std::round(e.cumulative * 100) / 100);
      QCOMPARE(read.at(printed + 2).toArray().at(1).toString(), e.grade);
    }
  }
}

void TestAbcCurveReports::listedWithTheirFilters() {
  const CommandProcess::Result result = velmora({"--relatorios"});
  QCOMPARE(result.code, 0);
  for (AbcCurve::Curve curve : {AbcCurve::Curve::Individual, AbcCurve::Curve::Pme, AbcCurve::Curve::Auto}) {
    const Report::Declaration &declared = AbcCurveReports::declaration(curve);
    QVERIFY2(result.out.contains(u'\n' + declared.name + QStringLiteral("  ")), qPrintable(declared.name));
    for (const QString &line : Report::describeFilters(declared)) QVERIFY2(result.out.contains(line), qPrintable(line));
  }
  // a name typed that matches nothing is refused with the screen's message, and nothing is written
  const QString path = out_.filePath(QStringLiteral("recusado.csv"));
  const CommandProcess::Result refused =
      velmora({"--relatorio", "curva-abc-pme", "--de", "01/05/2024", "--ate", "31/05/2024", "--repasse", "D'AVILA",
               "--saida", path, "--usuario", kUser});
  QCOMPARE(refused.code, 1);
  QCOMPARE(refused.err.trimmed(), QStringLiteral("Repasse não Cadastrado!"));
  QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestAbcCurveReports)
#include "tst_abccurvereports.moc"
