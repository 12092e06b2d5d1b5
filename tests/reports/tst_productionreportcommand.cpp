// velmora --relatorio for the production listings, run as the program itself over a small brokerage: each
// report written as PDF (read back with pdftotext, the chart page with its labels), CSV and xlsx (read back
// with openpyxl), each compared with what the same declaration lays out here for the preview; a half period
// and an unknown name refused with the screen's message.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/programlocale.h"
#include "common/report/layout.h"
#include "common/report/registry.h"
#include "common/report/table.h"
#include "reports/productionlistings.h"
#include "tests/app/loginfixture.h"
#include "tests/common/spreadsheet/fixtures.h"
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

// Texts as pdftotext gives them back: without white space, ligatures as their letters, the time of day
// left out (the command and this process run seconds apart).
QString bare(QString text) {
  static const QRegularExpression space(QStringLiteral("\\s+")), time(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
  return text.normalized(QString::NormalizationForm_KC).replace(time, QStringLiteral("T")).remove(space);
}

QStringList pdfPages(const QString &path) {
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0) return {};
  QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f');
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

// The first sheet as openpyxl reads it: per row, each cell as [kind, value] ("d" date, "n" number, "s" text).
QJsonArray xlsxRows(const QString &path) {
  QProcess python;
  python.start(Fixtures::pythonWithOpenpyxl(),
               {QStringLiteral("-c"),
                QStringLiteral("import json,sys,openpyxl,datetime\n"
                               "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                               "def v(x):\n"
                               "  if x is None: return None\n"
                               "  if isinstance(x,datetime.datetime): return ['d',x.date().isoformat()]\n"
                               "  if isinstance(x,(int,float)): return ['n',float(x)]\n"
                               "  return ['s',x]\n"
                               "print(json.dumps([[v(c.value) for c in r] for r in ws.iter_rows()]))\n"),
                path});
  if (!python.waitForFinished(30000) || python.exitCode() != 0) return {};
  return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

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
  const QString format = QString::fromUtf8(QTest::currentDataTag()).section(QStringLiteral(", "), -1);
  const QString path = out_.filePath(QStringLiteral("%1.%2").arg(report, format));
  QFile::remove(path);

  const CommandProcess::Result result =
      velmora(QStringList{"--relatorio", report} + filters + QStringList{"--saida", path, "--usuario", kUser});
  QVERIFY2(result.code == 0, qPrintable(result.err));

  // the same declaration, here, as the screen previews it
  const Report::Declaration *declared = Report::Registry::find(report);
  QVERIFY(declared);
  Report::Values values;
  QString error;
  QVERIFY2(Report::parseFilters(*declared, filters, &values, &error), qPrintable(error));
  Report::Definition definition;
  Report::MapSource rows;
  QVERIFY2(Report::prepare(*declared, QSqlDatabase::database(), values, &definition, &rows, &error),
           qPrintable(error));
  const Report::Document doc = definition.layout(rows);
  const Report::Table table = definition.table(rows);
  QCOMPARE(int(table.rows.size()), lines);

  if (format == QLatin1String("pdf")) {
    const QStringList pages = pdfPages(path);
    QCOMPARE(int(pages.size()), doc.pageCount());
    static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
    for (int p = 0; p < doc.pageCount(); ++p)
      for (const Report::Item &item : doc.pages.at(p).items) {
        if (item.kind != Report::Item::Kind::Text) continue;
        for (const QString &piece : item.text.split(gap, Qt::SkipEmptyParts))
          QVERIFY2(bare(pages.at(p)).contains(bare(piece)),
                   qPrintable(QStringLiteral("page %1 lacks \"%2\"").arg(p + 1).arg(piece)));
      }
    // the chart on a page of its own, its title, axis and bars written as text
    if (!chart.isEmpty()) {
      QVERIFY(doc.pageCount() >= 2);
      const QString last = bare(pages.last());
      for (const QString &text : chart) QVERIFY2(last.contains(bare(text)), qPrintable(text));
      QVERIFY(!bare(pages.at(pages.size() - 2)).contains(bare(chart.first())));
    }
  } else if (format == QLatin1String("csv")) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), Report::csv(table));
  } else {
    const QJsonArray sheet = xlsxRows(path);
    QCOMPARE(int(sheet.size()), int(table.rows.size()) + 1);
    for (int c = 0; c < table.titles.size(); ++c)
      QCOMPARE(sheet.at(0).toArray().at(c).toArray().at(1).toString(), table.titles.at(c));
    for (int r = 0; r < table.rows.size(); ++r) {
      const QJsonArray read = sheet.at(r + 1).toArray();
      for (int c = 0; c < table.rows.at(r).size(); ++c) {
        const Report::Cell &cell = table.rows.at(r).at(c);
        const QJsonValue got = c < read.size() ? read.at(c) : QJsonValue();
        switch (cell.kind) {
          case Report::Cell::Kind::Empty:
            QVERIFY(got.isNull());
            break;
          case Report::Cell::Kind::Text:
            QCOMPARE(got.toArray().at(1).toString(), cell.text);
            break;
          case Report::Cell::Kind::Date:
            QCOMPARE(got.toArray().at(1).toString(), cell.date.toString(Qt::ISODate));
            break;
          case Report::Cell::Kind::Amount:
            QCOMPARE(got.toArray().at(1).toDouble(), double(cell.amount.centavos()) / 100);
            break;
          case Report::Cell::Kind::Integer:
          case Report::Cell::Kind::Number:
            QCOMPARE(got.toArray().at(1).toDouble(), double(cell.scaled) / std::pow(10.0, cell.decimals));
            break;
        }
      }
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
