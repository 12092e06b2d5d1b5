// "Relatório - Fornecedor": the sheet of the supplier the registry shows, the listings by their filters and
// titles, an unknown company refused on leaving "Repasse", and the spreadsheet export of every supplier kept
// by "Produtores" and "Ativo".
#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/messages.h"
#include "common/report/layout.h"
#include "common/report/render.h"
#include "common/spreadsheet/templateexport.h"
#include "common/spreadsheet/workbook.h"
#include "data/session.h"
#include "finance/financescreens.h"
#include "finance/frmrelfornecedor.h"
#include "tests/app/loginfixture.h"
#include "tests/common/spreadsheet/fixtures.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"

// All slots share four suppliers inserted once: the company PRODUTORA UM LTDA; ANA, active and
// working through the company; CARLA, inactive with no company; and BETO, an inactive company.
class TestFrmRelFornecedor : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void sheetOfTheShownSupplier();
  void listings_data();
  void listings();
  void unknownCompanyIsRefused();
  void spreadsheetOfEverySupplierKept();

 private:
  // The pages the preview received after "&Ok", all their texts.
  QStringList printed(TFrmRelFornecedor &screen, QString *caption = nullptr);
  // Holds HOME and the config folder for the whole run, so the export lands in a folder this test
  // owns.
  QTemporaryDir home_;
  QString template_;
  // ANA's code. It is used to point the sheet at her and to check her code in the spreadsheet.
  int ana_ = 0;
};

void TestFrmRelFornecedor::initTestCase() {
  QVERIFY(home_.isValid());
  // the export goes to the documents of a home of the test's own
  qputenv("HOME", home_.path().toLocal8Bit());
  // The config folder is moved as well, so settings written during the run stay inside home_.
  qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toLocal8Bit());
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  registerFinanceScreens();
  Session::instance().login(QStringLiteral("OPERADOR"));
  // The company's apelido "PROD UM" is what the "Repasse" combo offers and what the listings
  // print.
  const int company = insertRow(QStringLiteral("fornecedores"), {{"tipo", "J"}, {"nome", "PRODUTORA UM LTDA"},
                                                                  {"apelido", "PROD UM"}, {"cnpj", "11222333000181"},
                                                                  {"ativo", "S"}});
  QVERIFY(company);
  // A salary of 2.675 sits halfway between two centavos; the spreadsheet slot expects it as 2,68.
  ana_ = insertRow(QStringLiteral("fornecedores"),
                   {{"tipo", "F"}, {"nome", "ANA VENDEDORA"}, {"apelido", "ANA"}, {"funcao", "VENDEDOR"},
                    {"ativo", "S"}, {"empresa", company}, {"cpf", "52998224725"}, {"rg", "123456"},
                    {"fone1", "9832221100"}, {"dtnasc", QDate(1990, 3, 3)}, {"salario", 2.675}});
  QVERIFY(ana_);
  // CARLA is the only row born in month 7, and she has no company.
  QVERIFY(insertRow(QStringLiteral("fornecedores"), {{"tipo", "F"}, {"nome", "CARLA VENDEDORA"}, {"funcao", "VENDEDORA"},
                                                     {"ativo", "N"}, {"dtnasc", QDate(1985, 7, 20)}}));
  // BETO is also tipo J but has no apelido and empresa 0.
  QVERIFY(insertRow(QStringLiteral("fornecedores"), {{"tipo", "J"}, {"nome", "BETO PAPELARIA"}, {"ativo", "N"},
                                                     {"empresa", 0}}));
  // the installation's template beside the program
  template_ = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("base.xlsx"));
  // An xlsx with one empty sheet, "Planilha1", serves as the template the export fills.
  QVERIFY(Fixtures::writeXlsx(template_, {{QStringLiteral("Planilha1"), 1, QStringLiteral("worksheets/sheet1.xml"),
                                           Fixtures::worksheet({})}},
                              {}));
  // The opener is replaced by one that does nothing and reports success.
  Spreadsheet::TemplateExport::setOpener([](const QString &) { return true; });
}

void TestFrmRelFornecedor::cleanupTestCase() {
  // Removes the template from the program's folder and restores the default opener.
  QFile::remove(template_);
  Spreadsheet::TemplateExport::setOpener({});
}

QStringList TestFrmRelFornecedor::printed(TFrmRelFornecedor &screen, QString *caption) {
  QStringList texts;
  // The hook collects every page's texts and the preview title. The previous hook is put back
  // right after the click, so the capture covers only this "&Ok", and the result is empty if
  // nothing reaches the preview.
  const auto previous = Report::setPreviewHook([&](const Report::Document &doc, const QString &title) {
    if (caption) *caption = title;
    for (int p = 0; p < doc.pageCount(); ++p) texts << doc.pageTexts(p);
  });
  screen.btokClick();
  Report::setPreviewHook(previous);
  return texts;
}

void TestFrmRelFornecedor::sheetOfTheShownSupplier() {
  ScriptedMessages messages;
  TFrmRelFornecedor screen;
  // This title is expected back as the preview's caption.
  screen.setWindowTitle(QStringLiteral("Relatório de Produtores/Vendedores"));
  // The "fornecedor" property holds the code of the supplier being shown; with it, the default
  // "&Ficha" prints only ANA's sheet.
  screen.setProperty("fornecedor", ana_);
  QVERIFY(showActive(&screen));
  QVERIFY(child<QRadioButton>(&screen, "rbficha")->isChecked());
  QVERIFY(child<QRadioButton>(&screen, "rbtela")->isChecked());
  QString caption;
  const QStringList texts = printed(screen, &caption);
  QCOMPARE(messages.texts(), QStringList());
  QCOMPARE(caption, QStringLiteral("Relatório de Produtores/Vendedores"));
  // The code appears padded to five digits, so a cod of 7 prints as "00007", and the phone
  // 9832221100 as "(98)3222-1100".
  for (const QString &t : {QStringLiteral("Ficha - Fornecedor"), QStringLiteral("ANA VENDEDORA"),
                           QString::number(ana_).rightJustified(5, u'0'), QStringLiteral("C.P.F.:"),
                           QStringLiteral("529.982.247-25"), QStringLiteral("R.G.:"), QStringLiteral("123456"),
                           QStringLiteral("(98)3222-1100")})
    QVERIFY2(texts.contains(t), qPrintable(t + QStringLiteral(" in ") + texts.join(u'|')));
  // Another supplier's name must not leak onto the single sheet.
  QVERIFY(!texts.contains(QStringLiteral("CARLA VENDEDORA")));
}

void TestFrmRelFornecedor::listings_data() {
  QTest::addColumn<QString>("layout");
  QTest::addColumn<bool>("producers");
  QTest::addColumn<QString>("month");
  QTest::addColumn<QString>("active");
  QTest::addColumn<QString>("company");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QStringList>("listed");
  const QStringList everyone{"ANA VENDEDORA", "BETO PAPELARIA", "CARLA VENDEDORA", "PRODUTORA UM LTDA"};
  // "&Ficha" with no supplier shown prints the telephones' listing
  QTest::newRow("sheet without supplier") << "rbficha" << false << "" << "" << "" << "Relatório de Fornecedores"
                                          << everyone;
  // "SIM" keeps the two rows inserted with ativo S.
  QTest::newRow("only Ativo") << "rbanalitico" << false << "" << "SIM" << "" << "Relatório de Fornecedores"
                              << QStringList{"ANA VENDEDORA", "PRODUTORA UM LTDA"};
  // Producers lists only the two tipo F rows, whatever their ativo, and changes the title.
  QTest::newRow("producers") << "rbsintetico" << true << "" << "" << "" << "Relatório de Produtores"
                             << QStringList{"ANA VENDEDORA", "CARLA VENDEDORA"};
  // Month 7 keeps only CARLA.
  QTest::newRow("born in July") << "rbanalitico" << false << "7" << "" << "" << "Relatório de Fornecedores"
                                << QStringList{"CARLA VENDEDORA"};
  // The company filter keeps only ANA, whose empresa is the company's code, and appends the
  // company to the title.
  QTest::newRow("through a company") << "rbsintetico" << false << "" << "" << "PROD UM"
                                     << "Relatório de Fornecedores - Repasse: PROD UM"
                                     << QStringList{"ANA VENDEDORA"};
}

void TestFrmRelFornecedor::listings() {
  QFETCH(QString, layout);
  QFETCH(bool, producers);
  QFETCH(QString, month);
  QFETCH(QString, active);
  QFETCH(QString, company);
  QFETCH(QString, title);
  QFETCH(QStringList, listed);
  ScriptedMessages messages;
  TFrmRelFornecedor screen;
  QVERIFY(showActive(&screen));
  child<QRadioButton>(&screen, layout)->setChecked(true);
  child<QCheckBox>(&screen, "chprodutores")->setChecked(producers);
  child<QLineEdit>(&screen, "edmes")->setText(month);
  // findText("") selects a blank entry if the combo has one; otherwise it gives -1, which clears
  // the selection.
  child<QComboBox>(&screen, "cbativo")->setCurrentIndex(child<QComboBox>(&screen, "cbativo")->findText(active));
  child<QComboBox>(&screen, "cbrepasse")->setEditText(company);
  const QStringList texts = printed(screen);
  QCOMPARE(messages.texts(), QStringList());
  QVERIFY2(texts.contains(title), qPrintable(texts.join(u'|')));
  // Each of the four names must appear exactly when the row lists it, so an extra name fails as
  // surely as a missing one.
  for (const char *name : {"ANA VENDEDORA", "BETO PAPELARIA", "CARLA VENDEDORA", "PRODUTORA UM LTDA"})
    QCOMPARE(texts.contains(QLatin1String(name)), listed.contains(QLatin1String(name)));
  // the telephones' listing names the company each passes through
  if (layout != QLatin1String("rbanalitico") && listed.contains(QStringLiteral("ANA VENDEDORA")))
    QVERIFY(texts.contains(QStringLiteral("PROD UM")));
}

void TestFrmRelFornecedor::unknownCompanyIsRefused() {
  ScriptedMessages messages;
  TFrmRelFornecedor screen;
  QVERIFY(showActive(&screen));
  auto *cbrepasse = child<QComboBox>(&screen, "cbrepasse");
  // Of the two tipo J rows, only PRODUTORA UM LTDA has an apelido.
  QCOMPARE(cbrepasse->count(), 1);  // the company suppliers' nicknames
  cbrepasse->setFocus();
  cbrepasse->setEditText(QStringLiteral("NINGUEM"));
  // Enter leaves the combo holding an unknown nickname; one message appears and the focus stays on
  // the combo.
  pressEnter();
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Repasse não Localizado!")});
  QCOMPARE(QApplication::focusWidget(), cbrepasse);
  messages.clear();
  // "&Ok" is refused as well: nothing reaches the preview and the same message appears again.
  QCOMPARE(printed(screen), QStringList());
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Repasse não Localizado!")});
}

void TestFrmRelFornecedor::spreadsheetOfEverySupplierKept() {
  // With HOME inside home_, the default export folder must be there too. Removing it first leaves
  // only this run's file.
  const QString folder = Spreadsheet::TemplateExport::defaultExportFolder();
  QVERIFY2(folder.startsWith(home_.path()), qPrintable(folder));
  QDir(folder).removeRecursively();
  ScriptedMessages messages;
  TFrmRelFornecedor screen;
  QVERIFY(showActive(&screen));
  child<QCheckBox>(&screen, "chexcel")->setChecked(true);
  child<QCheckBox>(&screen, "chprodutores")->setChecked(true);
  // neither the month nor the company keeps a supplier out of the spreadsheet
  child<QLineEdit>(&screen, "edmes")->setText(QStringLiteral("7"));
  child<QComboBox>(&screen, "cbrepasse")->setEditText(QStringLiteral("PROD UM"));
  // With chexcel ticked, "&Ok" prints nothing and reports "Planilha Gerada".
  QCOMPARE(printed(screen), QStringList());
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Planilha Gerada")});
  // The export is named after the template with a suffix, and exactly one such file must appear.
  const QStringList files = QDir(folder).entryList({QStringLiteral("base_*.xlsx")}, QDir::Files);
  QCOMPARE(files.size(), 1);
  const Spreadsheet::Workbook book(QDir(folder).filePath(files.first()));
  // Row 1 holds the headers: column 1 is CODIGO, 18 is FUNÇÃO and 27 is REPASSE.
  QCOMPARE(book.text(1, 1), QStringLiteral("CODIGO"));
  QCOMPARE(book.text(1, 18), QStringLiteral("FUNÇÃO"));
  QCOMPARE(book.text(1, 27), QStringLiteral("REPASSE"));
  // Three rows: the header plus ANA and CARLA. ANA was not born in month 7, and CARLA has no
  // company, so neither filter applied.
  QCOMPARE(book.rowCount(), 3);
  QCOMPARE(book.text(2, 8), QStringLiteral("ANA VENDEDORA"));
  QCOMPARE(book.text(2, 1), QString::number(ana_));
  QCOMPARE(book.text(2, 22), QStringLiteral("2,68"));  // the salary to the centavo
  QCOMPARE(book.text(2, 27), QStringLiteral("PROD UM"));
  QCOMPARE(book.text(3, 8), QStringLiteral("CARLA VENDEDORA"));
  // CARLA's REPASSE cell is empty because she passes through no company.
  QCOMPARE(book.text(3, 27), QString());
}

QTEST_MAIN(TestFrmRelFornecedor)
#include "tst_frmrelfornecedor.moc"
