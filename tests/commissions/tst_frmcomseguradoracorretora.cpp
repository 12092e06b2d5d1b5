// The insurer commission screen's wiring: "Gravar" lists the row and clears the line, the refused saves
// with their messages, the double-click that deletes after asking, the unknown insurer and the menu entry
// that the registered screen enables.
#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/frmprincipal.h"
#include "app/messages.h"
#include "app/record/combos.h"
#include "app/record/dataset.h"
#include "app/record/recordgrid.h"
#include "app/screens.h"
#include "commissions/commissionscreens.h"
#include "commissions/frmcomseguradoracorretora.h"
#include "data/session.h"
#include "tests/app/loginfixture.h"
#include "tests/app/menuhelpers.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"

namespace {
// The one warning expected from every row of missingFields, whichever of insurer, line or first
// percentage was left empty.
const QString kMissing = QStringLiteral("Preencha: Seguradora, Tipo e 1ª Comissão!");
}

// initTestCase builds shared state once: it registers the screens, logs an operator in and adds
// two clients whose short names serve as the insurer choices. init runs before every test function
// and every data row, so the commission and trail tables start empty each time.
class TestFrmComSeguradoraCorretora : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void saveListsTheRowAndClearsTheLine();
  void secondSaveOfThePairIsRefused();
  void missingFields_data();
  void missingFields();
  void doubleClickDeletesAfterAsking_data();
  void doubleClickDeletesAfterAsking();
  void unknownInsurerIsNamed();
  void menuEntryOpensTheScreen();

 private:
  // Chooses the insurer and the line and types the percentages, as the user would.
  static void fill(TFrmComSeguradoraCorretora *screen, const QString &insurer, const QString &line,
                   const QStringList &percentages, bool lifetime = false);
  static QStringList gridRows(TFrmComSeguradoraCorretora *screen);
};

void TestFrmComSeguradoraCorretora::initTestCase() {
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  // Registration is what menuEntryOpensTheScreen relies on to find its entry enabled and able to
  // open the screen.
  registerCommissionScreens();
  QVERIFY2(insertUser(QStringLiteral("OPERADOR"), QStringLiteral("SENHA"), QStringLiteral("5"), &error),
           qPrintable(error));
  Session::instance().login(QStringLiteral("OPERADOR"));
  // Each client gets a full name with " SA" and a short name, and the tests choose insurers by the
  // short name.
  for (const char *name : {"BETA", "ACME"})
    QVERIFY(insertRow(QStringLiteral("clientes"), {{QStringLiteral("nome"), QLatin1String(name) + QStringLiteral(" SA")},
                                                   {QStringLiteral("fantasia"), QLatin1String(name)}}));
}

// Emptying both tables before each run keeps the row counts and the duplicate-pair check free of
// rows saved by earlier runs.
void TestFrmComSeguradoraCorretora::init() {
  QString error;
  QVERIFY2(RegistryFixture::clean({QStringLiteral("com_segur_corretora"), QStringLiteral("rastro")}, &error),
           qPrintable(error));
}

void TestFrmComSeguradoraCorretora::fill(TFrmComSeguradoraCorretora *screen, const QString &insurer,
                                         const QString &line, const QStringList &percentages, bool lifetime) {
  child<QComboBox>(screen, "cbseguradora")->setCurrentText(insurer);
  auto *tipo = child<QComboBox>(screen, "cbtipo");
  // findText gives -1 for an empty or unknown line, and setCurrentIndex(-1) leaves no line chosen,
  // which is how the "no line" row gets an empty type.
  tipo->setCurrentIndex(tipo->findText(line));
  // All five edits are cleared first so nothing from an earlier fill remains. Each given
  // percentage is typed with focus and then Enter, so the screen's own formatting runs, e.g.
  // "12,5" becomes "12,50". An empty string in the list still focuses that edit and presses Enter
  // without typing anything.
  for (int i = 0; i < 5; ++i) {
    auto *edit = child<QLineEdit>(screen, QStringLiteral("edcom%1").arg(i + 1));
    edit->clear();
    if (i < percentages.size()) {
      edit->setFocus();
      QTest::keyClicks(edit, percentages[i]);
      pressEnter();
    }
  }
  // The check box becomes the grid's last column: checked shows "S", unchecked "N".
  child<QCheckBox>(screen, "chvitalicio")->setChecked(lifetime);
}

// Builds one string per dataset row by joining every grid column's display text with '|'. Blank
// cells leave adjacent separators, as in "…|12,50||3,00|…". The row count comes from the dataset
// and the column count from the grid's model.
QStringList TestFrmComSeguradoraCorretora::gridRows(TFrmComSeguradoraCorretora *screen) {
  auto *grid = child<RecordGrid>(screen, "DBGrid1");
  QStringList out;
  for (int r = 0; r < screen->dataset()->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < grid->model()->columnCount(); ++c) cells << grid->cellText(r, c);
    out << cells.join(u'|');
  }
  return out;
}

// The second fill overwrites the first before any save, so only the second insurer and line are
// written.
void TestFrmComSeguradoraCorretora::saveListsTheRowAndClearsTheLine() {
  ScriptedMessages messages;
  TFrmComSeguradoraCorretora screen;
  QVERIFY(showActive(&screen));
  QCOMPARE(screen.windowTitle(), QStringLiteral("Comissão de Seguradora/Corretora"));
  // This first fill is overwritten by the next one and is never saved.
  fill(&screen, QStringLiteral("BETA"), QStringLiteral("01-PME"), {QStringLiteral("30")});
  fill(&screen, QStringLiteral("ACME"), QStringLiteral("06-VIDAS"), {QStringLiteral("12,5"), QString(), QStringLiteral("3")},
       true);
  // a percentage is shown as it will be stored once left
  QCOMPARE(child<QLineEdit>(&screen, "edcom1")->text(), QStringLiteral("12,50"));
  child<QPushButton>(&screen, "btgravar")->click();
  QCOMPARE(messages.texts(), QStringList());
  // Trace: the line shows as "VIDAS", without its code prefix. The blank second percentage stays
  // empty. "3" is shown as "3,00" and the checked box as "S".
  QCOMPARE(gridRows(&screen), QStringList{QStringLiteral("ACME|VIDAS|12,50||3,00|||S")});
  // The table keeps the line's code "06" and decimals with a point. The blank second percentage is
  // stored as null, which coalesce shows as '-'.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', tipo, com1, coalesce(com2, '-'), com3, vitalicio) "
                                 "from com_segur_corretora"))
               .toString(),
           QStringLiteral("06|12.5|-|3|S"));
  // After a save, the percentages and the line are cleared while the insurer stays chosen and has
  // focus, ready for another line of the same insurer.
  for (int i = 1; i <= 5; ++i) QCOMPARE(child<QLineEdit>(&screen, QStringLiteral("edcom%1").arg(i))->text(), QString());
  QCOMPARE(child<QComboBox>(&screen, "cbtipo")->currentText(), QString());
  QCOMPARE(child<QComboBox>(&screen, "cbseguradora")->currentText(), QStringLiteral("ACME"));
  QCOMPARE(QApplication::focusWidget(), child<QWidget>(&screen, "cbseguradora"));
  // The save writes exactly one insertion row to the trail under the commission routine.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where operacao = 'I' and rotina = 'COMISSÃO'")), 1);
}

// The second save uses the same insurer and line as the first and is refused with a warning. The
// grid keeps the first save's 30,00.
void TestFrmComSeguradoraCorretora::secondSaveOfThePairIsRefused() {
  ScriptedMessages messages;
  TFrmComSeguradoraCorretora screen;
  QVERIFY(showActive(&screen));
  fill(&screen, QStringLiteral("ACME"), QStringLiteral("01-PME"), {QStringLiteral("30")});
  child<QPushButton>(&screen, "btgravar")->click();
  fill(&screen, QStringLiteral("ACME"), QStringLiteral("01-PME"), {QStringLiteral("90")});
  child<QPushButton>(&screen, "btgravar")->click();
  // Only one message appears, which shows the first save went through without one.
  QCOMPARE(messages.calls.size(), 1);
  QCOMPARE(messages.calls[0].title, QStringLiteral("Atenção"));
  QCOMPARE(messages.calls[0].text, QStringLiteral("Comissão já cadastrada para esta Seguradora e Tipo!"));
  QCOMPARE(gridRows(&screen), QStringList{QStringLiteral("ACME|PME|30,00|||||N")});
  // what was typed stays, to be corrected
  QCOMPARE(child<QLineEdit>(&screen, "edcom1")->text(), QStringLiteral("90,00"));
}

// Each row leaves exactly one of the three required fields empty.
void TestFrmComSeguradoraCorretora::missingFields_data() {
  QTest::addColumn<QString>("insurer");
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("first");
  QTest::newRow("no insurer") << "" << "01-PME" << "10";
  QTest::newRow("no line") << "ACME" << "" << "10";
  QTest::newRow("no first percentage") << "ACME" << "01-PME" << "";
}

void TestFrmComSeguradoraCorretora::missingFields() {
  QFETCH(QString, insurer);
  QFETCH(QString, line);
  QFETCH(QString, first);
  ScriptedMessages messages;
  TFrmComSeguradoraCorretora screen;
  QVERIFY(showActive(&screen));
  // The "no first percentage" row passes {"", "5"}, so a second percentage is filled in. This
  // shows the refusal depends on the first percentage alone.
  fill(&screen, insurer, line, first.isEmpty() ? QStringList{QString(), QStringLiteral("5")} : QStringList{first});
  child<QPushButton>(&screen, "btgravar")->click();
  QCOMPARE(messages.texts(), QStringList{kMissing});
  // A refused save writes nothing and lists nothing.
  QCOMPARE(rows(QStringLiteral("select count(*) from com_segur_corretora")), 0);
  QCOMPARE(gridRows(&screen), QStringList());
}

// The answer decides whether the row that the double-click points at survives.
void TestFrmComSeguradoraCorretora::doubleClickDeletesAfterAsking_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<QStringList>("left");
  QTest::newRow("Não keeps it") << int(QMessageBox::No)
                                << QStringList{"ACME|AUTO|5,00|||||N", "BETA|ADESÃO|7,00|||||N"};
  QTest::newRow("Sim deletes it") << int(QMessageBox::Yes) << QStringList{"ACME|AUTO|5,00|||||N"};
}

// Both insurer and line pairs are saved. The grid lists the second-saved pair first, so row 1 is
// the first-saved one, and it is the row that the "Sim" case removes.
void TestFrmComSeguradoraCorretora::doubleClickDeletesAfterAsking() {
  QFETCH(int, answer);
  QFETCH(QStringList, left);
  ScriptedMessages messages;
  TFrmComSeguradoraCorretora screen;
  QVERIFY(showActive(&screen));
  fill(&screen, QStringLiteral("BETA"), QStringLiteral("05-ADESÃO"), {QStringLiteral("7")});
  child<QPushButton>(&screen, "btgravar")->click();
  fill(&screen, QStringLiteral("ACME"), QStringLiteral("03-AUTO"), {QStringLiteral("5")});
  child<QPushButton>(&screen, "btgravar")->click();
  // Clearing the trail after the two insertions leaves only a deletion's trail row to check.
  QVERIFY(run(QStringLiteral("delete from rastro")));
  // The answer is scripted before the double-click raises the question.
  messages.answer(QMessageBox::StandardButton(answer));
  auto *grid = child<RecordGrid>(&screen, "DBGrid1");
  // The dataset's current row and the signal's argument both point at row 1, so the outcome is the
  // same whichever of the two the screen reads.
  QVERIFY(screen.dataset()->setRow(1));
  emit grid->rowDoubleClicked(1);
  QCOMPARE(messages.calls.size(), 1);
  // The delete question carries the application's title, while the refusals carry "Atenção".
  QCOMPARE(messages.calls[0].title, QStringLiteral("Velmora"));
  QCOMPARE(messages.calls[0].text, QStringLiteral("Deseja excluir o registro?"));
  QCOMPARE(gridRows(&screen), left);
  // On "Sim" there is a single trail row: 'E', the insurer as history, and "line - insurer" as the
  // note. On "Não" there is no trail row.
  QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', operacao, historico, obs) from rastro")),
           answer == QMessageBox::Yes ? QStringList{QStringLiteral("E|BETA|ADESÃO - BETA")} : QStringList());
}

// The insurer combo has focus as soon as the screen shows. Typing a name no client has and
// pressing Enter is enough to raise the warning.
void TestFrmComSeguradoraCorretora::unknownInsurerIsNamed() {
  ScriptedMessages messages;
  TFrmComSeguradoraCorretora screen;
  QVERIFY(showActive(&screen));
  auto *insurer = child<QComboBox>(&screen, "cbseguradora");
  QCOMPARE(QApplication::focusWidget(), insurer);
  QTest::keyClicks(insurer, QStringLiteral("NINGUEM"));
  pressEnter();
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Seguradora não Cadastrada!")});
  QCOMPARE(messages.calls[0].title, QStringLiteral("Atenção"));
}

// chooseMenuEntry reports whether the entry was enabled, the titles of the screens it opened and
// any messages shown. No message is expected here.
void TestFrmComSeguradoraCorretora::menuEntryOpensTheScreen() {
  const MenuOutcome chosen = chooseMenuEntry(QStringLiteral("Movimentação > Comissão de Seguradora/Corretora"));
  QVERIFY(chosen.enabled);
  QCOMPARE(chosen.opened, QStringList{QStringLiteral("Comissão de Seguradora/Corretora")});
  QCOMPARE(chosen.said, QStringList());
}

QTEST_MAIN(TestFrmComSeguradoraCorretora)
#include "tst_frmcomseguradoracorretora.moc"
