// The three ABC-curve screens' wiring: the refusals before anything runs (no line, a period with one date),
// the names checked on leaving, "Visualizar" previewing the declared report of the screen's fields with the
// chart page last, the spreadsheet of "Excel" written into a copy of base.xlsx, and the menu entries.
#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "app/messages.h"
#include "app/record/maskededit.h"
#include "common/report/table.h"
#include "common/spreadsheet/templateexport.h"
#include "common/spreadsheet/workbook.h"
#include "data/session.h"
#include "reports/abccurvereports.h"
#include "reports/frmcurvaabc.h"
#include "reports/paretochart.h"
#include "tests/app/loginfixture.h"
#include "tests/app/menuhelpers.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"
#include "tests/support/testdatabase.h"

namespace {

// Hands ownership of the created screen to a unique_ptr, so each test's dialog is destroyed when
// that test returns; it has no parent.
std::unique_ptr<QDialog> open(const QString &className) {
  return std::unique_ptr<QDialog>(Screens::create(className, nullptr));
}

// Gives the edit focus before setting its text, so a following pressEnter acts on this field and
// its leave check runs, as endBeforeStartStartsOver relies on.
void typeDate(QDialog *screen, const char *name, const QString &text) {
  auto *edit = child<DateEdit>(screen, QString::fromLatin1(name));
  edit->setFocus();
  edit->setText(text);
}

// Calls setCurrentText on the named combo: an editable combo takes the text as typed, while a
// non-editable one selects only a matching item.
void choose(QDialog *screen, const char *combo, const QString &text) {
  child<QComboBox>(screen, QString::fromLatin1(combo))->setCurrentText(text);
}

// Page texts with the run's time taken out, to compare two runs.
QStringList timeless(QStringList texts) {
  // The expression is compiled once and shared by all calls. Each hh:mm:ss in the texts becomes
  // "T", so "14:03:22" reads "T", and two layouts made seconds apart still compare equal.
  static const QRegularExpression time(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
  return texts.replaceInStrings(time, QStringLiteral("T"));
}

}  // namespace

// All test functions share the rows that initTestCase writes once. Each test opens its own screen
// and creates its own message and preview captures.
class TestFrmCurvaAbc : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void refusals_data();
  void refusals();
  void namesCheckedOnLeaving();
  void endBeforeStartStartsOver();
  void previewIsTheDeclaredReport();
  void autoCurveOfBothLifeLines();
  void spreadsheetOfTheRanking();
  void menuEntriesOpenTheScreens_data();
  void menuEntriesOpenTheScreens();

 private:
  // Temporary directory used as HOME for the whole run; it is removed when the test object is
  // destroyed.
  QTemporaryDir home_;
  // Paths handed to the replaced opener, in call order; spreadsheetOfTheRanking clears it before
  // clicking.
  QStringList opened_;
};

// The registry is started before the screens are registered, and the user is logged in before any
// screen opens.
void TestFrmCurvaAbc::initTestCase() {
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  registerAbcCurveScreens();
  QVERIFY2(insertUser(QStringLiteral("GERENTE"), QStringLiteral("SENHA"), QStringLiteral("5"), &error),
           qPrintable(error));
  Session::instance().login(QStringLiteral("GERENTE"));
  // Empties these tables so the fixed codes inserted below (producer 1, sellers 10 and 11, insurer
  // 5, channel 1) cannot collide with earlier rows.
  QVERIFY(RegistryFixture::clean({"seguros", "clientes", "fornecedores", "canalvendas"}, &error));
  QVERIFY(run("insert into fornecedores (codigo, tipo, nome, fantasia, apelido, funcao) values "
              "(1, 'J', 'REPASSE UM LTDA', 'REPASSE UM', 'R1', ''), (10, 'F', 'ANA SOUZA', '', 'ANA', 'VENDEDOR'), "
              "(11, 'F', 'BETO LIMA', '', 'BETO', 'VENDEDOR')"));
  QVERIFY(run("insert into clientes (codigo, nome, fantasia) values (5, 'SAUDE SA', 'SAUDE')"));
  QVERIFY(run("insert into canalvendas (codigo, descricao) values (1, 'INTERNET')"));
  const QDate may(2024, 5, 10);
  for (const auto &[tipo, vendedor, valor, vidas] : {std::tuple{"02", 10, 300.0, 2}, std::tuple{"02", 11, 500.0, 1},
                                                     std::tuple{"05", 10, 50.0, 3}, std::tuple{"01", 11, 900.0, 0},
                                                     std::tuple{"07", 10, 40.0, 0}, std::tuple{"17", 10, 30.0, 0},
                                                     std::tuple{"07", 11, 60.0, 0}})
    QVERIFY(insertRow("seguros", {{"tipo", tipo}, {"vendedor", vendedor}, {"produtor", 1}, {"vlrcomissionado", valor},
                                  {"vidas", vidas}, {"producao", may}, {"status_prop", 1}, {"seguradora", 5},
                                  {"produto", 1}, {"proposta", QStringLiteral("P%1%2").arg(tipo).arg(vendedor)}}));
  // the spreadsheet template beside the program, the copies in the user's documents
  QVERIFY(home_.isValid());
  // qputenv changes this process's environment, and the change stays in force for every later test
  // function.
  qputenv("HOME", home_.path().toLocal8Bit());
  // A one-column table titled "modelo" with no rows, written as base.xlsx next to the test
  // executable.
  Report::Table heading{{QStringLiteral("modelo")}, {}};
  QVERIFY2(Report::writeXlsx(heading, QCoreApplication::applicationDirPath() + QStringLiteral("/base.xlsx"), &error),
           qPrintable(error));
  // The opener records the path and returns true, so no outside application is launched.
  Spreadsheet::TemplateExport::setOpener([this](const QString &path) {
    opened_ << path;
    return true;
  });
}

// Each row gives the screen class, start and end text, the line (empty means none is chosen), the
// single expected message and the object name that must hold focus afterwards. The auto row with
// only a start date chooses AUTO, so the line refusal does not come first.
void TestFrmCurvaAbc::refusals_data() {
  QTest::addColumn<QString>("screen");
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("end");
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("focus");
  QTest::newRow("individual, only the start") << "TFrmCurvaABCInd" << "01/05/2024" << "" << "" << "Preencha o Período!"
                                              << "meproducaoini";
  QTest::newRow("pme, only the end") << "TFrmCurvaABCPME" << "" << "31/05/2024" << "" << "Preencha o Período!"
                                     << "meproducaoini";
  QTest::newRow("pme, no period") << "TFrmCurvaABCPME" << "" << "" << "" << "Preencha o Período!" << "meproducaoini";
  QTest::newRow("auto, no line") << "TFrmCurvaABCAuto" << "01/05/2024" << "31/05/2024" << "" << "Escolha um Ramo!!!"
                                 << "cbramo";
  QTest::newRow("auto, only the start") << "TFrmCurvaABCAuto" << "01/05/2024" << "" << "AUTO" << "Preencha o Período!"
                                        << "meproducaoini";
}

void TestFrmCurvaAbc::refusals() {
  QFETCH(QString, screen);
  QFETCH(QString, start);
  QFETCH(QString, end);
  QFETCH(QString, line);
  QFETCH(QString, message);
  QFETCH(QString, focus);
  auto dialog = open(screen);
  QVERIFY(showActive(dialog.get()));
  ScriptedMessages messages;
  PreviewCapture preview;
  if (!start.isEmpty()) typeDate(dialog.get(), "meproducaoini", start);
  if (!end.isEmpty()) typeDate(dialog.get(), "meproducaofin", end);
  if (!line.isEmpty()) choose(dialog.get(), "cbramo", line);
  child<QPushButton>(dialog.get(), "btrelatorio")->click();
  // An empty capture shows that no report was laid out before the refusal.
  QCOMPARE(preview.docs.size(), 0);
  QCOMPARE(messages.texts(), QStringList{message});
  QCOMPARE(messages.calls.first().icon, Messages::Icon::Information);
  QCOMPARE(messages.calls.first().title, QStringLiteral("Atenção"));
  QCOMPARE(QApplication::focusWidget()->objectName(), focus);
}

// "Repasse" and, on the Individual screen only, "Produtor" refuse to be left with a name no row has.
void TestFrmCurvaAbc::namesCheckedOnLeaving() {
  struct Case {
    const char *screen, *field, *message;
  };
  // On the PME screen an unknown seller name is accepted with no message, and focus moves on.
  for (const Case &c : {Case{"TFrmCurvaABCInd", "cbprodutor", "Repasse não Cadastrado!"},
                        Case{"TFrmCurvaABCInd", "cbvendedor", "Vendedor não Cadastrada!"},
                        Case{"TFrmCurvaABCPME", "cbprodutor", "Repasse não Cadastrado!"},
                        Case{"TFrmCurvaABCPME", "cbvendedor", ""},
                        Case{"TFrmCurvaABCAuto", "cbcanalvenda", "Canal da Venda não Cadastrado!"}}) {
    auto dialog = open(QString::fromLatin1(c.screen));
    QVERIFY(showActive(dialog.get()));
    ScriptedMessages messages;
    auto *field = child<QComboBox>(dialog.get(), QString::fromLatin1(c.field));
    field->setFocus();
    typeText(field, QStringLiteral("ninguém"));
    QCOMPARE(field->currentText(), QStringLiteral("NINGUÉM"));  // upper-cased as typed
    pressEnter();
    const QString message = QString::fromUtf8(c.message);
    QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // An editable combo's line edit is its child, so focus on either one counts as staying in the
    // field.
    QCOMPARE(QApplication::focusWidget() == field || QApplication::focusWidget()->parent() == field,
             !message.isEmpty());
  }
}

void TestFrmCurvaAbc::endBeforeStartStartsOver() {
  auto dialog = open(QStringLiteral("TFrmCurvaABCPME"));
  QVERIFY(showActive(dialog.get()));
  ScriptedMessages messages;
  auto *start = child<DateEdit>(dialog.get(), "meproducaoini");
  auto *end = child<DateEdit>(dialog.get(), "meproducaofin");
  typeDate(dialog.get(), "meproducaoini", QStringLiteral("10/05/2024"));
  // Enter on a valid start date moves focus to the end date.
  pressEnter();
  QCOMPARE(QApplication::focusWidget(), end);
  // An end date one day before the start raises a warning, blanks both dates and sends focus back
  // to the start.
  typeDate(dialog.get(), "meproducaofin", QStringLiteral("09/05/2024"));
  pressEnter();
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Data inferior à data inicial de pesquisa!!")});
  QCOMPARE(messages.calls.first().icon, Messages::Icon::Warning);
  QVERIFY(start->isBlank() && end->isBlank());
  // QTRY_COMPARE runs the event loop until the comparison holds, so focus that returns after a
  // delay still passes.
  QTRY_COMPARE(QApplication::focusWidget(), start);
}

// "Visualizar" previews the curve's declared report of the screen's fields: the ranking, then the chart.
void TestFrmCurvaAbc::previewIsTheDeclaredReport() {
  auto dialog = open(QStringLiteral("TFrmCurvaABCInd"));
  QVERIFY(showActive(dialog.get()));
  ScriptedMessages messages;
  PreviewCapture preview;
  // INDIVIDUAL, the producer option and the dates map to the values built below: linha
  // "individual", tipo "produtor", opcao "producao".
  choose(dialog.get(), "cbRelatorio", QStringLiteral("INDIVIDUAL"));
  child<QRadioButton>(dialog.get(), "rbProdutor")->setChecked(true);
  choose(dialog.get(), "cbseguradora", QStringLiteral("SAUDE"));
  typeDate(dialog.get(), "meproducaoini", QStringLiteral("01/05/2024"));
  typeDate(dialog.get(), "meproducaofin", QStringLiteral("31/05/2024"));
  child<QPushButton>(dialog.get(), "btrelatorio")->click();
  QCOMPARE(messages.texts(), QStringList());
  QCOMPARE(preview.captions, QStringList{QStringLiteral("Relatório - Curva ABC Individual/Adesão")});
  const Report::Document &doc = preview.docs.first();
  QCOMPARE(doc.pageCount(), 2);
  const QStringList first = doc.pageTexts(0);
  QVERIFY(first.contains(
      QStringLiteral("Relatório Curva ABC Individual - Produção em 01/05/2024 à 31/05/2024 - Seguradora: SAUDE")));
  // line "02" only, per seller, largest first; the lives total in the summary
  QVERIFY(first.indexOf(QStringLiteral("BETO")) < first.indexOf(QStringLiteral("ANA")));
  QVERIFY(first.indexOf(QStringLiteral("ANA")) >= 0);
  for (const char *text : {"Produtor", "500,00", "300,00", "800,00", "3", "Total Geral . . . :"})
    QVERIFY2(first.contains(QString::fromUtf8(text)), text);
  QVERIFY(!first.contains(QStringLiteral("50,00")));
  QVERIFY(doc.pageTexts(1).contains(ParetoChart::kShareAxis));

  Report::Values values{{"de", QDate(2024, 5, 1)},   {"ate", QDate(2024, 5, 31)}, {"opcao", "producao"},
                        {"linha", "individual"},     {"tipo", "produtor"},        {"seguradora", "SAUDE"}};
  Report::Definition definition;
  Report::MapSource rows;
  QString error;
  QVERIFY2(Report::prepare(AbcCurveReports::declaration(AbcCurve::Curve::Individual), QSqlDatabase::database(), values,
                           &definition, &rows, &error),
           qPrintable(error));
  const Report::Document expected = definition.layout(rows);
  // The preview must match the captured document's two pages and also a fresh layout of the same
  // declaration and values; times are removed because that layout runs later.
  QCOMPARE(timeless(preview.texts()), timeless(doc.pageTexts(0) + doc.pageTexts(1)));
  QCOMPARE(timeless(preview.texts()), timeless(expected.pageTexts(0) + expected.pageTexts(1)));
}

void TestFrmCurvaAbc::autoCurveOfBothLifeLines() {
  auto dialog = open(QStringLiteral("TFrmCurvaABCAuto"));
  QVERIFY(showActive(dialog.get()));
  ScriptedMessages messages;
  PreviewCapture preview;
  // Although VIDA INDIVIDUAL is chosen, ANA's 07 and 17 sales are both counted: 40 + 30 = 70. With
  // BETO's 60 the total is 130.
  choose(dialog.get(), "cbramo", QStringLiteral("VIDA INDIVIDUAL"));
  choose(dialog.get(), "cbseguradora", QStringLiteral("SAUDE"));
  typeDate(dialog.get(), "meproducaoini", QStringLiteral("01/05/2024"));
  typeDate(dialog.get(), "meproducaofin", QStringLiteral("31/05/2024"));
  child<QPushButton>(dialog.get(), "btrelatorio")->click();
  QCOMPARE(messages.texts(), QStringList());
  QCOMPARE(preview.captions, QStringList{QStringLiteral("Relatório - Curva ABC Auto/RE/Consórcio")});
  const QStringList texts = preview.docs.first().pageTexts(0);
  QVERIFY(texts.contains(QStringLiteral("Curva ABC Vidas - Produção em 01/05/2024 à 31/05/2024 - SAUDE")));
  // ANA sold in both life lines: 40 + 30 before BETO's 60
  QCOMPARE(texts.indexOf(QStringLiteral("70,00")), texts.indexOf(QStringLiteral("ANA SOUZA")) + 1);
  QVERIFY(texts.indexOf(QStringLiteral("ANA SOUZA")) < texts.indexOf(QStringLiteral("BETO LIMA")));
  QVERIFY(texts.contains(QStringLiteral("130,00")));
  QCOMPARE(rows("select count(*) from curvaabc"), 0);  // the shared work table is not written
}

// "Excel": no preview; the headings and one line per producer in a copy of base.xlsx, opened.
void TestFrmCurvaAbc::spreadsheetOfTheRanking() {
  auto dialog = open(QStringLiteral("TFrmCurvaABCInd"));
  QVERIFY(showActive(dialog.get()));
  ScriptedMessages messages;
  PreviewCapture preview;
  opened_.clear();
  // With the checkbox set, the click writes and opens a workbook instead of previewing. The one
  // message must name the opened path.
  child<QCheckBox>(dialog.get(), "chExcel")->setChecked(true);
  child<QRadioButton>(dialog.get(), "rbProdutor")->setChecked(true);
  typeDate(dialog.get(), "meproducaoini", QStringLiteral("01/05/2024"));
  typeDate(dialog.get(), "meproducaofin", QStringLiteral("31/05/2024"));
  child<QPushButton>(dialog.get(), "btrelatorio")->click();
  QCOMPARE(preview.docs.size(), 0);
  QCOMPARE(opened_.size(), 1);
  QCOMPARE(messages.texts().size(), 1);
  QVERIFY(messages.texts().first().contains(opened_.first()));
  const Spreadsheet::Workbook book(opened_.first());
  QStringList lines;
  // Workbook rows and columns count from 1; the first six cells of each row are joined with '|'.
  // The total is 850, so BETO's 500 is 58,82% and ANA's 350 is 41,18%, reaching 100.
  for (int r = 1; r <= book.rowCount(); ++r) {
    QStringList cells;
    for (int c = 1; c <= 6; ++c) cells << book.text(r, c);
    lines << cells.join(u'|');
  }
  // "GERAL" is lines "02" and "05": BETO 500, ANA 300 + 50 (their life and company sales left out)
  QCOMPARE(lines, (QStringList{"Vendedor|Valor|Vidas|Part. %|Acum. %|Classe", "BETO|500|1|58,82|58,82|A",
                               "ANA|350|5|41,18|100|A"}));
}

void TestFrmCurvaAbc::menuEntriesOpenTheScreens_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("caption");
  // The auto menu entry's text differs from the caption of the screen it opens.
  QTest::newRow("individual") << "Produção > Individual/Adesão > Curva ABC" << "Relatório - Curva ABC Individual/Adesão";
  QTest::newRow("pme") << "Produção > PME > Curva ABC" << "Relatório - Curva ABC PME";
  QTest::newRow("auto") << "Produção > AUTO/RE/Consorcio/Vidas > Relatório - Curva ABC Auto/RE/Consórcio/Vidas"
                        << "Relatório - Curva ABC Auto/RE/Consórcio";
}

void TestFrmCurvaAbc::menuEntriesOpenTheScreens() {
  QFETCH(QString, path);
  QFETCH(QString, caption);
  // The outcome reports whether the entry was enabled, the captions of the screens it opened and
  // any messages shown.
  const MenuOutcome chosen = chooseMenuEntry(path);
  QVERIFY(chosen.enabled);
  QCOMPARE(chosen.opened, QStringList{caption});
  QCOMPARE(chosen.said, QStringList());
}

QTEST_MAIN(TestFrmCurvaAbc)
#include "tst_frmcurvaabc.moc"
