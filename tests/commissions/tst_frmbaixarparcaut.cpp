// The statement screen's wiring: the file list of the chosen operator's folder, the names refused on
// leaving their fields, "Baixar" with its progress and end message, the analysis mode with its report, the
// report of the lines without sale, the same statement asked again, the batch list and its undo, and its size
// on a 1366×768 screen.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

#include "app/messages.h"
#include "app/programlocale.h"
#include "app/record/dataset.h"
#include "app/record/recordgrid.h"
#include "app/screens.h"
#include "commissions/commissionscreens.h"
#include "commissions/frmbaixarparcaut.h"
#include "data/session.h"
#include "tests/commissions/core/statementfixture.h"
#include "tests/support/screenhelpers.h"

using namespace StatementFixture;

// dir_ holds a temporary tree with a settings file and the operators' statement folders.
// initTestCase writes two statement files into it, and every slot reads them.
class TestFrmBaixarParcAut : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void registeredAndFitsTheScreen();
  void operatorListsItsFolder();
  void namesNotRegisteredAreRefused();
  void baixarImportsTheStatement();
  void sameStatementAgainIsAsked();
  void batchTabListsAndUndoes();
  void analysisDisablesBaixarAndReportsTheDivergentLines();
  void reportListsTheLinesWithoutSale();
  void spreadsheetWithoutItsTemplateIsSaid();

 private:
  // Lives for the whole test case. XDG_CONFIG_HOME points at it, and the settings key
  // documentos/extratos names its extratos folder, which operatorListsItsFolder relies on.
  QTemporaryDir dir_;
};

namespace {

// Column layout given to writeStatement, shared by both statement files.
const Columns kHumana{2, 1, 10, 8, 12, 0, 13, 2};

// The dialog is created by class name through the Screens registry, so registerCommissionScreens
// must run first. It is declared before the other members because they look up its children and
// members are initialised in declaration order.
struct Screen {
  std::unique_ptr<QDialog> dialog{Screens::create(QStringLiteral("TFrmBaixarParcAut"), nullptr)};
  QComboBox *seguradora = child<QComboBox>(dialog.get(), "cbseguradora");
  QComboBox *administradora = child<QComboBox>(dialog.get(), "cbadministradora");
  QComboBox *arquivo = child<QComboBox>(dialog.get(), "cb1");
  QComboBox *conta = child<QComboBox>(dialog.get(), "cbconta");
  QCheckBox *analisar = child<QCheckBox>(dialog.get(), "chAnalisar");
  QPushButton *baixar = child<QPushButton>(dialog.get(), "btbaixar");
  QPushButton *relatorio = child<QPushButton>(dialog.get(), "btrelatorio");
  QLabel *panel = child<QLabel>(dialog.get(), "Panel1");
  QProgressBar *gauge = child<QProgressBar>(dialog.get(), "Gauge1");

  // A failure only warns; the checks that follow then fail on focus or visibility.
  Screen() {
    if (!showActive(dialog.get())) qWarning("screen not active");
  }
  // Types into a combo and leaves it with Enter, as the user does.
  void type(QComboBox *combo, const QString &text) {
    // Focus comes first so that the Enter from pressEnter reaches this combo and triggers its
    // leave check.
    combo->setFocus();
    combo->setCurrentText(text);
    pressEnter();
  }
};

}  // namespace

// pt_BR is applied first so that amounts format with a comma, as in "20,00". The folders and the
// settings file must exist before any screen reads them.
void TestFrmBaixarParcAut::initTestCase() {
  ProgramLocale::apply(QStringLiteral("pt_BR"));
  QString error;
  QVERIFY2(TestDatabase::openFresh(QStringLiteral("t_tst_frmbaixarparcaut"), &error), qPrintable(error));
  QVERIFY(dir_.isValid());
  QVERIFY(QDir().mkpath(dir_.filePath("velmora")));
  QVERIFY(QDir().mkpath(dir_.filePath("extratos/HUMANA")));
  QSettings(dir_.filePath("velmora/velmora.ini"), QSettings::IniFormat)
      .setValue("documentos/extratos", dir_.filePath("extratos"));
  // Set before any Screen exists, so every screen opened later sees this configuration.
  qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
  registerCommissionScreens();
  Session::instance().login(QStringLiteral("BAIXADOR"));
  // a statement in the operator's folder: one line paid, one without sale, one taken back
  QVERIFY2(writeStatement(dir_.filePath("extratos/HUMANA/marco.xlsx"), kHumana,
                          {"H1|15/03/2024|1|200|0|20|UM", "H9|15/03/2024|1|50|0|5|NINGUEM",
                           "H1|15/03/2024|2|-200|0|-20|UM"},
                          false, &error),
           qPrintable(error));
  // A second file in the same folder, so operatorListsItsFolder shows more than one entry and both
  // extensions.
  QVERIFY(writeStatement(dir_.filePath("extratos/HUMANA/abril.csv"), kHumana, {"H1|15/04/2024|2|200|0|20|UM"}, false,
                         &error));
}

// Each slot starts from a reset database with one sale. The insert must return a positive id.
void TestFrmBaixarParcAut::init() {
  QVERIFY(reset());
  QVERIFY(sale("102;H1;;01;10/10/0/0/0/0;20;2025-01-01;0;0") > 0);
}

// Both the current size and the minimum size hint must stay within 1366 by 728, so the layout
// cannot force the window beyond that bound.
void TestFrmBaixarParcAut::registeredAndFitsTheScreen() {
  Screen s;
  QVERIFY(qobject_cast<TFrmBaixarParcAut *>(s.dialog.get()));
  QCOMPARE(s.dialog->windowTitle(), QStringLiteral("Baixar Extrato de Comissões"));
  QVERIFY(s.dialog->width() <= 1366 && s.dialog->height() <= 728);
  QVERIFY(s.dialog->minimumSizeHint().width() <= 1366 && s.dialog->minimumSizeHint().height() <= 728);
  // the parameters' bank account by default
  QCOMPARE(s.conta->currentText(), QStringLiteral("BANCO DO BRASIL"));
}

// The name typed in lower case still selects the operator. Its folder's files are listed sorted by
// name.
void TestFrmBaixarParcAut::operatorListsItsFolder() {
  Screen s;
  s.type(s.seguradora, "humana saude");
  QStringList files;
  for (int i = 0; i < s.arquivo->count(); ++i) files << s.arquivo->itemText(i);
  QCOMPARE(files, (QStringList{"abril.csv", "marco.xlsx"}));
}

// An unknown insurer keeps focus until the text is mended, and an empty text is accepted, which
// lets focus move on. Each refused name gives its own message, and a refused account also clears
// the combo.
void TestFrmBaixarParcAut::namesNotRegisteredAreRefused() {
  ScriptedMessages messages;
  Screen s;
  s.type(s.seguradora, "NENHUMA");
  QCOMPARE(QApplication::focusWidget(), s.seguradora);  // the name must be mended before leaving
  s.type(s.seguradora, "");
  s.type(s.administradora, "INATIVA");
  s.type(s.administradora, "");
  s.type(s.conta, "NENHUMA");
  QCOMPARE(messages.texts(), (QStringList{"Seguradora não Cadastrada!", "Administradora não Cadastrada!",
                                          "Conta não Cadastrada"}));
  QCOMPARE(s.conta->currentText(), QString());
}

// The gauge's maximum equals the three lines read and ends full. Only the paid line for parcel 1
// creates a credit, and exactly one receivable is marked paid. The end message has no title or
// icon.
void TestFrmBaixarParcAut::baixarImportsTheStatement() {
  ScriptedMessages messages;
  Screen s;
  s.type(s.seguradora, "HUMANA SAUDE");
  s.arquivo->setCurrentText("marco.xlsx");
  QTest::mouseClick(s.baixar, Qt::LeftButton);
  // one message: the end, and under it what the import did, as the command prints it
  QCOMPARE(messages.texts(), QStringList{"Importação Finalizada!!!\n\n"
                                         "Linhas lidas: 3\n"
                                         "COM.GERADA: 1\n"
                                         "ESTORNO: 1\n"
                                         "NÃO LOC.: 1\n"
                                         "Créditos gerados: 1; total: 20,00"});
  QCOMPARE(messages.calls.at(0).title, QString());
  QCOMPARE(messages.calls.at(0).icon, Messages::Icon::None);
  QCOMPARE(credits(), QStringList{"H1|1|10|200.00|20.00|0.00|20|Pgto Com. Parc. 1"});
  QCOMPARE(rows("select count(*) from docreceber where pgto is not null and conta = 'BB1'"), 1);
  QCOMPARE(s.gauge->value(), s.gauge->maximum());
  QCOMPARE(s.gauge->maximum(), 3);
  QCOMPARE(s.panel->text(), QStringLiteral("Dados Importados..."));
}

// The question names today's date, the operator and the first batch. With "Não" nothing is
// imported. With "Sim" a second batch is recorded, but no credit is created twice.
void TestFrmBaixarParcAut::sameStatementAgainIsAsked() {
  ScriptedMessages messages;
  Screen s;
  s.type(s.seguradora, "HUMANA SAUDE");
  s.arquivo->setCurrentText("marco.xlsx");
  QTest::mouseClick(s.baixar, Qt::LeftButton);
  QCOMPARE(rows("select count(*) from lote_extrato"), 1);
  const int batch = rows("select max(lote) from lote_extrato");
  const QString question = QStringLiteral("Este extrato já foi importado em %1 por BAIXADOR (lote %2). "
                                          "Importar mesmo assim?")
                               .arg(QDate::currentDate().toString("dd/MM/yyyy"))
                               .arg(batch);
  // "Não": nothing imported
  messages.clear();
  messages.answer(QMessageBox::No);
  QTest::mouseClick(s.baixar, Qt::LeftButton);
  QCOMPARE(messages.texts(), QStringList{question});
  QCOMPARE(rows("select count(*) from lote_extrato"), 1);
  // "Sim": a second batch, which credits nothing again
  messages.clear();
  messages.answer(QMessageBox::Yes);
  QTest::mouseClick(s.baixar, Qt::LeftButton);
  QCOMPARE(messages.texts().size(), 2);
  QCOMPARE(messages.texts().first(), question);
  QVERIFY2(messages.texts().last().contains("Créditos gerados: 0"), qPrintable(messages.texts().last()));
  QCOMPARE(rows("select count(*) from lote_extrato"), 2);
  QCOMPARE(credits().size(), 1);
}

// Switching to the second tab hides Baixar. The grid shows the batch number, file and insurer in
// columns 0 to 2 and the total in column 10. "Não" leaves desfeito_em null. "Sim" reports what was
// reversed, writes the operator in column 11, adds one debit line and removes every receivable.
void TestFrmBaixarParcAut::batchTabListsAndUndoes() {
  ScriptedMessages messages;
  Screen s;
  s.type(s.seguradora, "HUMANA SAUDE");
  s.arquivo->setCurrentText("marco.xlsx");
  QTest::mouseClick(s.baixar, Qt::LeftButton);
  const int batch = rows("select max(lote) from lote_extrato");
  QVERIFY(batch > 0);
  auto *tabs = child<QTabWidget>(s.dialog.get(), "pcImportacao");
  auto *grid = child<RecordGrid>(s.dialog.get(), "grdLotes");
  auto *undo = child<QPushButton>(s.dialog.get(), "btdesfazer");
  QVERIFY(tabs && grid && undo);
  tabs->setCurrentIndex(1);
  QVERIFY(!s.baixar->isVisible());
  QCOMPARE(grid->dataset()->rowCount(), 1);
  QCOMPARE(grid->cellText(0, 0), QString::number(batch));
  QCOMPARE(grid->cellText(0, 1), QString("marco.xlsx"));
  QCOMPARE(grid->cellText(0, 2), QString("HUMANA SAUDE"));
  QCOMPARE(grid->cellText(0, 10), QString("20,00"));
  const QString question = QStringLiteral("Desfazer a importação do lote %1?").arg(batch);

  messages.clear();
  messages.answer(QMessageBox::No);
  QTest::mouseClick(undo, Qt::LeftButton);
  QCOMPARE(messages.texts(), QStringList{question});
  QVERIFY(scalar("select desfeito_em from lote_extrato").isNull());

  messages.clear();
  messages.answer(QMessageBox::Yes);
  QTest::mouseClick(undo, Qt::LeftButton);
  QCOMPARE(messages.texts(), (QStringList{question, QStringLiteral("Lote %1 desfeito.\nCréditos estornados: 1; total: "
                                                                   "20,00\nParcelas restauradas: 1")
                                                        .arg(batch)}));
  QCOMPARE(grid->cellText(0, 11), QString("BAIXADOR"));
  QCOMPARE(rows("select count(*) from conta_produtor where debito > 0"), 1);
  QCOMPARE(rows("select count(*) from docreceber"), 0);
}

// Checking Analisar disables Baixar and unchecking enables it again. The report goes to the
// preview with no message, and no credit is created in analysis mode.
void TestFrmBaixarParcAut::analysisDisablesBaixarAndReportsTheDivergentLines() {
  ScriptedMessages messages;
  PreviewCapture preview;
  Screen s;
  s.analisar->setChecked(true);
  QVERIFY(!s.baixar->isEnabled());
  s.type(s.seguradora, "HUMANA SAUDE");
  s.arquivo->setCurrentText("marco.xlsx");
  QTest::mouseClick(s.relatorio, Qt::LeftButton);
  QCOMPARE(messages.texts(), QStringList{});
  QCOMPARE(preview.docs.size(), 1);
  const QStringList texts = preview.texts();
  QVERIFY(texts.contains("Relatório de Valores Divergentes: Valor Base X Valor Comissionado - Seguradora: HUMANA SAUDE"));
  // the sale's commissionable amount is 100,00: both lines differ
  QVERIFY2(texts.contains("200,00") && texts.contains("100,00") && texts.contains("H9") && texts.contains("50,00"),
           qPrintable(texts.join(" / ")));
  QCOMPARE(credits(), QStringList{});
  s.analisar->setChecked(false);
  QVERIFY(s.baixar->isEnabled());
}

// Run after an import, the report lists only the line that has no sale and never lists the sale's
// code.
void TestFrmBaixarParcAut::reportListsTheLinesWithoutSale() {
  ScriptedMessages messages;
  PreviewCapture preview;
  Screen s;
  s.type(s.seguradora, "HUMANA SAUDE");
  s.arquivo->setCurrentText("marco.xlsx");
  QTest::mouseClick(s.baixar, Qt::LeftButton);
  QTest::mouseClick(s.relatorio, Qt::LeftButton);
  QCOMPARE(preview.docs.size(), 1);
  const QStringList texts = preview.texts();
  QVERIFY(texts.contains("Relatório de Comissões - Seguradora: HUMANA SAUDE"));
  QVERIFY(texts.contains("H9"));
  QVERIFY(texts.contains("NINGUEM"));
  QVERIFY(!texts.contains("H1"));
}

// With chExcel checked and no base.xlsx in the application's folder, no preview is produced and
// the message names that folder with native separators.
void TestFrmBaixarParcAut::spreadsheetWithoutItsTemplateIsSaid() {
  ScriptedMessages messages;
  PreviewCapture preview;
  Screen s;
  child<QCheckBox>(s.dialog.get(), "chExcel")->setChecked(true);
  QTest::mouseClick(s.relatorio, Qt::LeftButton);
  QCOMPARE(preview.docs.size(), 0);
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("O modelo de planilha base.xlsx não foi encontrado na pasta %1.")
                                             .arg(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()))});
}

QTEST_MAIN(TestFrmBaixarParcAut)
#include "tst_frmbaixarparcaut.moc"
