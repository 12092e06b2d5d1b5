// The production report screens' wiring: the menu entries that open them, "Visualizar" previewing the
// declared report of the fields (sale by sale and per operator), the refusals (a half period, a name no
// row has, no branch), an end date before the start, and "Excel" writing the sales into adesao.xlsx.
#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/messages.h"
#include "app/record/maskededit.h"
#include "common/report/render.h"
#include "common/spreadsheet/templateexport.h"
#include "data/session.h"
#include "reports/frmplanosauderel.h"
#include "reports/productionreportscreens.h"
#include "tests/app/loginfixture.h"
#include "tests/app/menuhelpers.h"
#include "tests/common/spreadsheet/fixtures.h"
#include "tests/reports/productionfixture.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"

using FieldTexts = QMap<QString, QString>;

namespace {

// Every page's texts of what "Visualizar" previewed, with its caption first; empty when nothing was.
QStringList previewed(const std::function<void()> &action) {
  QStringList seen;
  const Report::PreviewHook previous = Report::setPreviewHook([&seen](const Report::Document &doc, const QString &c) {
    seen << c;
    for (int i = 0; i < doc.pageCount(); ++i) seen << doc.pageTexts(i);
  });
  action();
  Report::setPreviewHook(previous);
  return seen;
}

std::unique_ptr<QDialog> screenNamed(const QString &name) { return std::unique_ptr<QDialog>(Screens::create(name, nullptr)); }

// Fills the named fields: a date field by its text, a combo by its text, a radio button or check box
// ticked by "S".
void fill(QDialog *screen, const FieldTexts &fields) {
  for (auto f = fields.cbegin(); f != fields.cend(); ++f) {
    QObject *w = screen->findChild<QObject *>(f.key());
    QVERIFY2(w, qPrintable(f.key()));
    if (auto *d = qobject_cast<DateEdit *>(w)) {
      d->setText(f.value());
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
      c->setCurrentText(f.value());
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
      e->setText(f.value());
    } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
      b->setChecked(f.value() == QLatin1String("S"));
    }
  }
}

}  // namespace

class TestFrmProductionReports : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void menuEntriesOpenTheScreens_data();
  void menuEntriesOpenTheScreens();
  void previewShowsTheReportOfTheFields_data();
  void previewShowsTheReportOfTheFields();
  void refusals_data();
  void refusals();
  void unknownNameIsRefusedOnLeaving();
  void endBeforeStartClearsBothDates();
  void excelWritesTheSalesFromRowSeven();
};

void TestFrmProductionReports::initTestCase() {
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  registerProductionReportScreens();
  QVERIFY2(insertUser(QStringLiteral("GERENTE"), QStringLiteral("SENHA"), QStringLiteral("5"), &error),
           qPrintable(error));
  Session::instance().login(QStringLiteral("GERENTE"));
  QVERIFY(ProductionFixture::insert());
}

void TestFrmProductionReports::menuEntriesOpenTheScreens_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("caption");
  QTest::newRow("PME") << "Produção > PME > Relatório" << "Relatório - Plano de Saúde Empresarial";
  QTest::newRow("Individual") << "Produção > Individual/Adesão > Relatório" << "Relatório - Planos de Saúde";
  QTest::newRow("Auto") << "Produção > AUTO/RE/Consorcio/Vidas > Relatório de Produção Auto/RE/Consórcio/Vidas"
                        << "Relatório - Seguros Auto/RE/Consórcio/Vidas";
}

void TestFrmProductionReports::menuEntriesOpenTheScreens() {
  QFETCH(QString, path);
  QFETCH(QString, caption);
  const MenuOutcome chosen = chooseMenuEntry(path);
  QVERIFY(chosen.enabled);
  QCOMPARE(chosen.opened, QStringList{caption});
  QCOMPARE(chosen.said, QStringList());
}

void TestFrmProductionReports::previewShowsTheReportOfTheFields_data() {
  QTest::addColumn<QString>("screen");
  QTest::addColumn<FieldTexts>("fields");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QStringList>("listed");
  QTest::addColumn<QStringList>("left");
  QTest::newRow("PME, sale period and a seller with an apostrophe")
      << "TFrmPlanoSaudeEmpRel"
      << FieldTexts{{"meproducaoini", "01/03/2024"}, {"meproducaofin", "31/03/2024"}, {"cbvendedor", "D'AVILA"}}
      << "Mapa de Vendas - PME - Prod: 01/03/2024 - Vend: D'AVILA" << QStringList{"P5", "P2"}
      << QStringList{"P1", "P3", "P4"};
  QTest::newRow("PME, lives 2 to 29")
      << "TFrmPlanoSaudeEmpRel" << FieldTexts{{"edqtdVi", "2"}, {"edqtdVf", "29"}}
      << "Mapa de Vendas - PME - Vidas: 2 a 29" << QStringList{"P1", "P2"} << QStringList{"P4", "P5"};
  QTest::newRow("PME per operator")
      << "TFrmPlanoSaudeEmpRel" << FieldTexts{{"rbsintetico", "S"}}
      << "Mapa de Vendas Sintético - PME" << QStringList{"OPERA", "SAUDE D'OURO", "Valor por Seguradora"}
      << QStringList{"P1"};
  QTest::newRow("Individual, INDIVIDUAL and an entry period")
      << "TFrmPlanoSaudeIndRel"
      << FieldTexts{{"cbRelatorio", "INDIVIDUAL"}, {"mecadastroini", "01/02/2024"}, {"mecadastrofin", "29/02/2024"}}
      << "Mapa de Vendas Analitico - Individual - Cadastro em 01/02/2024 à 29/02/2024" << QStringList{"I1"}
      << QStringList{"I2"};
  QTest::newRow("Individual, ADESÃO per operator")
      << "TFrmPlanoSaudeIndRel" << FieldTexts{{"cbRelatorio", "ADESÃO"}, {"rbsintetico", "S"}}
      << "Mapa de Vendas Sintético - Adesão" << QStringList{"SAUDE D'OURO", "70,00"} << QStringList{"OPERA"};
  QTest::newRow("Auto, status") << "TFrmSegurosAutoRel" << FieldTexts{{"cbramo", "AUTO"}, {"cbstatus", "06-SINISTRO"}}
                                << "Relatório - Seguros Autos - Status: SINISTRO" << QStringList{"A1", "A4", "AP-1"}
                                << QStringList{"A2", "A3"};
  QTest::newRow("Auto per insurer, Excel without effect")
      << "TFrmSegurosAutoRel" << FieldTexts{{"cbramo", "RE"}, {"rbsintetico", "S"}, {"chexcel", "S"}}
      << "Relatório - Seguros Autos" << QStringList{"SEGURA AUTO", "900,00", "Valor por Seguradora"}
      << QStringList{"OPERA"};
}

void TestFrmProductionReports::previewShowsTheReportOfTheFields() {
  QFETCH(QString, screen);
  QFETCH(FieldTexts, fields);
  QFETCH(QString, title);
  QFETCH(QStringList, listed);
  QFETCH(QStringList, left);
  const std::unique_ptr<QDialog> dialog = screenNamed(screen);
  QVERIFY(dialog && showActive(dialog.get()));
  ScriptedMessages messages;
  fill(dialog.get(), fields);
  const QStringList seen = previewed([&] { child<QPushButton>(dialog.get(), "btrelatorio")->click(); });
  QCOMPARE(messages.texts(), QStringList());
  QVERIFY(!seen.isEmpty());
  QCOMPARE(seen.first(), dialog->windowTitle());
  QVERIFY2(seen.contains(title), qPrintable(seen.join(u'|')));
  for (const QString &text : listed) QVERIFY2(seen.contains(text), qPrintable(text));
  for (const QString &text : left) QVERIFY2(!seen.contains(text), qPrintable(text));
}

void TestFrmProductionReports::refusals_data() {
  QTest::addColumn<QString>("screen");
  QTest::addColumn<FieldTexts>("fields");
  QTest::addColumn<QString>("message");
  QTest::newRow("PME, half sale period") << "TFrmPlanoSaudeEmpRel" << FieldTexts{{"meproducaoini", "01/03/2024"}}
                                         << "Preencha o Período!";
  QTest::newRow("Individual, half entry period") << "TFrmPlanoSaudeIndRel" << FieldTexts{{"mecadastrofin", "01/03/2024"}}
                                                 << "Preencha o Período!";
  QTest::newRow("Auto, half cover period")
      << "TFrmSegurosAutoRel" << FieldTexts{{"cbramo", "AUTO"}, {"meefetivacaoini", "01/03/2024"}} << "Preencha o Período!";
  QTest::newRow("Auto, no branch") << "TFrmSegurosAutoRel" << FieldTexts{} << "Escolha um Ramo!!!";
  // typed and not left: "Visualizar" refuses it all the same
  QTest::newRow("PME, unknown producer") << "TFrmPlanoSaudeEmpRel" << FieldTexts{{"cbprodutor", "D'ALGUM"}}
                                         << "Repasse não Cadastrado!";
  QTest::newRow("PME, unknown administrator")
      << "TFrmPlanoSaudeEmpRel" << FieldTexts{{"cbadministradora", "ADM Z"}} << "Administradora não Cadastrada!";
  QTest::newRow("Individual, unknown seller, per operator")
      << "TFrmPlanoSaudeIndRel" << FieldTexts{{"cbvendedor", "O'HARA"}, {"rbsintetico", "S"}} << "Vendedor não Cadastrada!";
}

void TestFrmProductionReports::refusals() {
  QFETCH(QString, screen);
  QFETCH(FieldTexts, fields);
  QFETCH(QString, message);
  const std::unique_ptr<QDialog> dialog = screenNamed(screen);
  QVERIFY(dialog && showActive(dialog.get()));
  ScriptedMessages messages;
  fill(dialog.get(), fields);
  const QStringList seen = previewed([&] { child<QPushButton>(dialog.get(), "btrelatorio")->click(); });
  QVERIFY(seen.isEmpty());
  QCOMPARE(messages.texts(), QStringList{message});
  QCOMPARE(messages.calls.first().title, QStringLiteral("Atenção"));
}

void TestFrmProductionReports::unknownNameIsRefusedOnLeaving() {
  TFrmPlanoSaudeEmpRel screen;
  QVERIFY(showActive(&screen));
  ScriptedMessages messages;
  auto *insurer = child<QComboBox>(&screen, "cbseguradora");
  insurer->setFocus();
  insurer->setCurrentText(QStringLiteral("NINGUEM"));
  pressEnter();
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Seguradora não Cadastrada!")});
  QCOMPARE(QApplication::focusWidget(), insurer);
  // a name of the list passes
  messages.clear();
  insurer->setCurrentText(QStringLiteral("SAUDE D'OURO"));
  pressEnter();
  QCOMPARE(messages.texts(), QStringList());
  QVERIFY(QApplication::focusWidget() != insurer);
}

void TestFrmProductionReports::endBeforeStartClearsBothDates() {
  TFrmPlanoSaudeIndRel screen;
  QVERIFY(showActive(&screen));
  ScriptedMessages messages;
  auto *start = child<DateEdit>(&screen, "meefetivacaoini");
  auto *end = child<DateEdit>(&screen, "meefetivacaofin");
  start->setFocus();
  start->setText(QStringLiteral("10/05/2024"));
  pressEnter();
  QCOMPARE(QApplication::focusWidget(), end);
  end->setText(QStringLiteral("09/05/2024"));
  pressEnter();
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Data inferior à data inicial de pesquisa!!")});
  QCOMPARE(messages.calls.first().icon, Messages::Icon::Warning);
  QVERIFY(start->isBlank() && end->isBlank());
  QTRY_COMPARE(QApplication::focusWidget(), start);
}

// "Excel" with "Analítico": the sales in the template's first sheet from row 7, the headings kept.
void TestFrmProductionReports::excelWritesTheSalesFromRowSeven() {
  QTemporaryDir home;
  QVERIFY(home.isValid());
  const QByteArray oldHome = qgetenv("HOME");
  qputenv("HOME", home.path().toUtf8());
  const QString templatePath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("adesao.xlsx"));
  QProcess python;
  python.start(Fixtures::pythonWithOpenpyxl(),
               {QStringLiteral("-c"), QStringLiteral("import openpyxl,sys\nwb=openpyxl.Workbook()\n"
                                                     "wb.active['A1']='MAPA DE ADESÃO'\nwb.active['A6']='Data'\n"
                                                     "wb.save(sys.argv[1])\n"),
                templatePath});
  QVERIFY(python.waitForFinished(30000) && python.exitCode() == 0);
  QString opened;
  Spreadsheet::TemplateExport::setOpener([&opened](const QString &path) {
    opened = path;
    return true;
  });

  TFrmPlanoSaudeEmpRel screen;
  QVERIFY(showActive(&screen));
  ScriptedMessages messages;
  fill(&screen, {{"meproducaoini", "01/03/2024"}, {"meproducaofin", "31/03/2024"}, {"chexcel", "S"}});
  const QStringList seen = previewed([&] { child<QPushButton>(&screen, "btrelatorio")->click(); });
  Spreadsheet::TemplateExport::setOpener({});
  QFile::remove(templatePath);
  qputenv("HOME", oldHome);
  QVERIFY(seen.isEmpty());
  QCOMPARE(messages.texts().size(), 1);
  QVERIFY2(messages.texts().first().startsWith(QStringLiteral("Planilha Gerada!")), qPrintable(messages.texts().first()));
  QVERIFY(opened.startsWith(home.path()));

  python.start(Fixtures::pythonWithOpenpyxl(),
               {QStringLiteral("-c"),
                QStringLiteral("import json,sys,openpyxl,datetime\nws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                               "f=lambda x: x.date().isoformat() if isinstance(x,datetime.datetime) else x\n"
                               "print(json.dumps([[f(c) for c in r] for r in ws.iter_rows(values_only=True)]))\n"),
                opened});
  QVERIFY(python.waitForFinished(30000));
  QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
  const QJsonArray sheet = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
  QCOMPARE(sheet.size(), 9);  // the headings' rows, then P1, P5 and P2
  QCOMPARE(sheet.at(0).toArray().at(0).toString(), QStringLiteral("MAPA DE ADESÃO"));
  QCOMPARE(sheet.at(5).toArray().at(0).toString(), QStringLiteral("Data"));
  const QJsonArray first = sheet.at(6).toArray();
  QCOMPARE(first.at(0).toString(), QStringLiteral("2024-03-01"));
  QCOMPARE(first.at(1).toString(), QStringLiteral("EMPRESA A"));
  QCOMPARE(first.at(2).toDouble(), 2.0);  // its two holders
  QCOMPARE(first.at(3).toDouble(), 100.10);
  QCOMPARE(first.at(5).toString(), QStringLiteral("REP1"));
  QCOMPARE(first.at(7).toString(), QStringLiteral("P1"));
  QCOMPARE(first.at(25).toString(), QStringLiteral("OPERA"));
  QCOMPARE(sheet.at(7).toArray().at(7).toString(), QStringLiteral("P5"));
  QCOMPARE(sheet.at(8).toArray().at(7).toString(), QStringLiteral("P2"));
}

QTEST_MAIN(TestFrmProductionReports)
#include "tst_frmproductionreports.moc"
