// velmora --relatorio for the production listings, run as the program itself over a small brokerage: each
// report written as PDF (read back with pdftotext, the chart page with its labels), CSV and xlsx (read back
// with openpyxl), each compared with what the same declaration lays out here for the preview; a half period
// and an unknown name refused with the screen's message.
#include <QtTest>

#include <QTemporaryDir>

#include "app/programlocale.h"
#include "common/report/layout.h"
#include "common/report/registry.h"
#include "common/report/table.h"
#include "reports/productionlistings.h"
#include "tests/app/loginfixture.h"
#include "tests/app/reportoutputs.h"
#include "tests/production/core/commandprocess.h"
#include "tests/reports/productionfixture.h"

class TestProductionReportCommand : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void writesWhatThePreviewShows_data();
  void writesWhatThePreviewShows();
  void refusedFilters_data();
  void refusedFilters();

 private:
  CommandProcess::Result velmora(const QStringList &arguments);
  QTemporaryDir config_, out_;
};

namespace {

const QString kDatabase = QStringLiteral("t_tst_productionreportcommand");
const QString kUser = QStringLiteral("GERENTE");
const QString kPassword = QStringLiteral("PR0DUC");

}  // namespace

void TestProductionReportCommand::initTestCase() {
  ProgramLocale::apply(QStringLiteral("pt_BR"));
  QString error;
  QVERIFY2(TestDatabase::openFresh(kDatabase, &error), qPrintable(error));
  QVERIFY2(insertUser(kUser, kPassword, QStringLiteral("5"), &error), qPrintable(error));
  QVERIFY(ProductionFixture::insert());
  QVERIFY(config_.isValid() && out_.isValid());
  QVERIFY(CommandProcess::writeConfig(config_.path(), kDatabase));
  registerProductionListingReports();
}

CommandProcess::Result TestProductionReportCommand::velmora(const QStringList &arguments) {
  return CommandProcess::run(VELMORA_EXECUTABLE, arguments, config_.path(), kPassword);
}

void TestProductionReportCommand::writesWhatThePreviewShows_data() {
  QTest::addColumn<QString>("report");
  QTest::addColumn<QStringList>("filters");
  QTest::addColumn<int>("lines");          // the table's rows, so that an empty report cannot pass
  QTest::addColumn<QStringList>("chart");  // what the chart page says, for the per-operator reports
  struct Case {
    const char *name, *report;
    QStringList filters;
    int lines;
    QStringList chart = {};
  };
  const QStringList march{"--de", "01/03/2024", "--ate", "31/03/2024"};
  const QList<Case> cases{
      {"PME of March", "producao-pme", march, 3},
      {"PME by lives and seller with an apostrophe", "producao-pme",
       {"--vidas-de", "2", "--vidas-ate", "29", "--produtor", "D'AVILA"}, 1},
      {"PME per operator", "producao-pme-operadora", march,
       2, {"Valor por Seguradora", "Valor (R$)", "SAUDE D'OURO", "OPERA"}},
      {"Individual and Adesão by entry date", "producao-individual",
       {"--de", "01/02/2024", "--ate", "31/03/2024", "--opcao", "cadastro"}, 2},
      {"Adesão with its producer", "producao-individual", {"--linha", "adesao", "--repasse", "O'NEIL CORRETORA"}, 1},
      {"Individual per operator", "producao-individual-operadora", {"--linha", "geral"}, 2,
       {"Valor por Seguradora", "SAUDE D'OURO", "OPERA"}},
      {"Auto of March by cover", "producao-auto-re",
       {"--ramo", "auto", "--de", "01/03/2024", "--ate", "30/04/2024", "--opcao", "efetivacao", "--status", "06"}, 2},
      {"Auto per insurer", "producao-auto-re-seguradora", {"--ramo", "AUTO"}, 2,
       {"Valor por Seguradora", "SEGURA AUTO", "OPERA"}},
      {"Auto per insurer, empty period", "producao-auto-re-seguradora",
       {"--ramo", "AUTO", "--de", "01/01/2020", "--ate", "31/01/2020"}, 0, {"Nenhuma venda no período."}},
  };
  for (const Case &c : cases)
    for (const char *format : {"pdf", "csv", "xlsx"})
      QTest::addRow("%s, %s", c.name, format) << QString::fromLatin1(c.report) << c.filters << c.lines << c.chart;
}

void TestProductionReportCommand::writesWhatThePreviewShows() {
  QFETCH(QString, report);
  QFETCH(QStringList, filters);
  QFETCH(int, lines);
  QFETCH(QStringList, chart);
  ReportOutputs::Output output;
  ReportOutputs::writeAndLayOut([this](const QStringList &arguments) { return velmora(arguments); }, out_.path(),
                                report, filters, kUser, &output);
  if (QTest::currentTestFailed()) return;
  const auto &[format, path, doc, table, values] = output;
  QCOMPARE(int(table.rows.size()), lines);

  ReportOutputs::compareWritten(format, doc, table, path);
  if (format == QLatin1String("pdf")) {
    // the chart on a page of its own, its title, axis and bars written as text
    if (!chart.isEmpty()) {
      const QStringList pages = ReportOutputs::pdfPages(path);
      QVERIFY(pages.size() >= 2);
      const QString last = ReportOutputs::bare(pages.last());
      for (const QString &text : chart) QVERIFY2(last.contains(ReportOutputs::bare(text)), qPrintable(text));
      QVERIFY(!ReportOutputs::bare(pages.at(pages.size() - 2)).contains(ReportOutputs::bare(chart.first())));
    }
  }
}

void TestProductionReportCommand::refusedFilters_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("message");
  QTest::newRow("half period") << QStringList{"producao-pme", "--de", "01/03/2024"} << "Preencha o Período!";
  QTest::newRow("unknown operator") << QStringList{"producao-individual-operadora", "--seguradora", "NINGUEM"}
                                    << "Seguradora não Cadastrada!";
  QTest::newRow("unknown producer") << QStringList{"producao-pme", "--repasse", "D'ALGUM"} << "Repasse não Cadastrado!";
  QTest::newRow("unknown seller") << QStringList{"producao-auto-re", "--ramo", "RE", "--vendedor", "O'HARA"}
                                  << "Vendedor não Cadastrada!";
}

// A filter the screen would refuse stops the command with the screen's message and writes nothing.
void TestProductionReportCommand::refusedFilters() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, message);
  const QString path = out_.filePath(QStringLiteral("recusado.csv"));
  const CommandProcess::Result result =
      velmora(QStringList{"--relatorio"} + arguments + QStringList{"--saida", path, "--usuario", kUser});
  QCOMPARE(result.code, 1);
  QCOMPARE(result.err.trimmed(), message);
  QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestProductionReportCommand)
#include "tst_productionreportcommand.moc"
