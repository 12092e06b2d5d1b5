// The goals screen's wiring: "Incluir" with its fields, the reference kept between additions, the
// silent refusal of an incomplete goal, and the double-click deletion with its question.
#include <QtTest>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "app/messages.h"
#include "app/record/dataset.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "app/screens.h"
#include "data/session.h"
#include "production/frmmetas.h"
#include "production/productionscreens.h"
#include "tests/support/closing.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"
#include "tests/support/testdatabase.h"

// Drives the goals screen created by its registered name and checks the metas and rastro tables.
class TestFrmMetas : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void incluirKeepsTheReferenceForTheNextLine();
  void nothingIsAddedUnlessEveryFieldIsFilled_data();
  void nothingIsAddedUnlessEveryFieldIsFilled();
  void doubleClickDeletesTheMonthAndLineOnYes();
  void opensOnTheLastGoal();
  void closingAsksWhileAGoalIsNotAdded_data();
  void closingAsksWhileAGoalIsNotAdded();
};

namespace {

// Members are initialised in declaration order: the dialog is created first and each child is then
// looked up in it, so a child pointer moved above dialog would search a null parent. The
// unique_ptr owns the dialog.
struct MetasScreen {
  std::unique_ptr<QDialog> dialog{Screens::create(QStringLiteral("TfrmMetas"), nullptr)};
  TfrmMetas *screen = qobject_cast<TfrmMetas *>(dialog.get());
  MaskedEdit *referencia = child<MaskedEdit>(dialog.get(), "mereferencia");
  QComboBox *produto = child<QComboBox>(dialog.get(), "cbproduto");
  QLineEdit *qtd = child<QLineEdit>(dialog.get(), "edqtd");
  QPushButton *incluir = child<QPushButton>(dialog.get(), "btgravar");
  RecordGrid *grid = child<RecordGrid>(dialog.get(), "DBGrid1");

  // A screen that does not become active only logs a warning; the comparisons that follow then
  // fail.
  MetasScreen() {
    if (!showActive(dialog.get())) qWarning("screen not active");
  }
  // Types a goal as the user does, field after field, and presses "Incluir".
  void add(const QString &ref, const QString &item, const QString &amount) {
    // A null reference skips the field so the kept one is used. An empty reference still focuses
    // the field and selects its text, but types nothing.
    if (!ref.isNull()) {
      referencia->setFocus();
      referencia->selectAll();
      QTest::keyClicks(referencia, ref);
    }
    // findText returns -1 when no item has that text, and setCurrentIndex(-1) leaves no line
    // selected.
    produto->setCurrentIndex(produto->findText(item));
    qtd->setFocus();
    qtd->clear();
    QTest::keyClicks(qtd, amount);
    QTest::mouseClick(incluir, Qt::LeftButton);
  }
  // Clicks and then double-clicks at the centre of the row's cell in column 1, on the grid's
  // viewport where item views receive mouse events.
  void doubleClick(int row) {
    const QModelIndex index = grid->model()->index(row, 1);
    const QPoint at = grid->visualRect(index).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
  }
};

// Ordered by reference, line and quantity, so comparisons do not depend on insert order. The
// quantity is printed in the database's form, so 2,5 typed shows as 2.5.
QStringList goals() {
  return firstColumn("select concat_ws('|', referencia, opcao, qtd) from metas order by referencia, opcao, qtd");
}

}  // namespace

void TestFrmMetas::initTestCase() {
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  registerProductionScreens();
}

// Each test starts logged in with empty goals and audit tables.
void TestFrmMetas::init() {
  Session::instance().login(QStringLiteral("MARIA"));
  QString error;
  QVERIFY2(RegistryFixture::clean({"metas", "rastro"}, &error), qPrintable(error));
}

// After "Incluir", the reference is kept, line and quantity are cleared, and focus goes to the
// line combo. A second goal added without typing a reference is saved under the same month.
void TestFrmMetas::incluirKeepsTheReferenceForTheNextLine() {
  ScriptedMessages messages;
  MetasScreen s;
  s.add("032024", "03-AUTO", "10");
  QCOMPARE(goals(), QStringList{"032024|03|10"});
  QCOMPARE(s.referencia->value(), QStringLiteral("032024"));
  QCOMPARE(s.produto->currentText(), QString());
  QCOMPARE(s.qtd->text(), QString());
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(s.produto));

  // A comma decimal is accepted: "2,5" is stored as 2.5, while the audit history keeps the typed
  // text.
  s.add(QString(), "05-ADESÃO", "2,5");
  QCOMPARE(goals(), (QStringList{"032024|03|10", "032024|05|2.5"}));
  // The history is reference, item text and typed quantity, joined by " - ".
  QCOMPARE(firstColumn("select historico from rastro where rotina = 'METAS' and operacao = 'I' order by historico"),
           (QStringList{"032024 - 03-AUTO - 10", "032024 - 05-ADESÃO - 2,5"}));
  // the grid shows the six digits and the name of the line
  const int last = s.screen->dataset()->rowCount() - 1;
  QCOMPARE(s.grid->cellText(last, 0), QStringLiteral("032024"));
  QCOMPARE(s.grid->cellText(last, 1), QStringLiteral("ADESÃO"));
  QCOMPARE(messages.calls.size(), 0);
}

// An empty field refuses the goal with no message. A bad month or an unreadable quantity gets one
// message, and for the quantity that message contains the typed text.
void TestFrmMetas::nothingIsAddedUnlessEveryFieldIsFilled_data() {
  QTest::addColumn<QString>("ref");
  QTest::addColumn<QString>("item");
  QTest::addColumn<QString>("amount");
  QTest::addColumn<QString>("message");
  QTest::newRow("no reference") << "" << "01-PME" << "5" << "";
  QTest::newRow("no line") << "032024" << "" << "5" << "";
  QTest::newRow("no quantity") << "032024" << "01-PME" << "" << "";
  // Four digits are too short for a month and year, and month 13 is out of range. Both are refused
  // with the same message.
  QTest::newRow("month cut short") << "0320" << "01-PME" << "5" << "Referência Inválida!";
  QTest::newRow("month 13") << "132024" << "01-PME" << "5" << "Referência Inválida!";
  QTest::newRow("unreadable quantity") << "032024" << "01-PME" << "abc" << "abc";
}

void TestFrmMetas::nothingIsAddedUnlessEveryFieldIsFilled() {
  QFETCH(QString, ref);
  QFETCH(QString, item);
  QFETCH(QString, amount);
  QFETCH(QString, message);
  ScriptedMessages messages;
  MetasScreen s;
  s.add(ref, item, amount);
  QCOMPARE(goals(), QStringList());
  QCOMPARE(rows("select count(*) from rastro"), 0);
  if (message.isEmpty()) {
    QCOMPARE(messages.calls.size(), 0);
  } else {
    QCOMPARE(messages.calls.size(), 1);
    QVERIFY2(messages.calls.first().text.contains(message), qPrintable(messages.calls.first().text));
  }
}

void TestFrmMetas::doubleClickDeletesTheMonthAndLineOnYes() {
  for (double q : {10.0, 12.0}) QVERIFY(run("insert into metas (referencia, opcao, qtd) values ('032024', '03', ?)", {q}));
  QVERIFY(run("insert into metas (referencia, opcao, qtd) values ('032024', '04', 1)"));
  ScriptedMessages messages;
  MetasScreen s;
  // No is scripted first, so the question is asked but nothing is deleted.
  messages.answer(QMessageBox::No);
  s.doubleClick(0);
  QCOMPARE(goals().size(), 3);
  QCOMPARE(messages.calls.size(), 1);
  QCOMPARE(messages.calls.first().text, QStringLiteral("Deseja excluir o registro?"));
  QCOMPARE(messages.calls.first().title, QStringLiteral("Atenção"));

  // the two goals of the pair come in no set order: the history names the one clicked
  const QString clicked = QString::number(s.screen->dataset()->record(0).value("qtd").toInt());
  messages.answer(QMessageBox::Yes);
  s.doubleClick(0);
  // Only the line-04 goal survives, because the deletion covers every goal with the clicked row's
  // month and line.
  QCOMPARE(goals(), QStringList{"032024|04|1"});
  QCOMPARE(firstColumn("select concat_ws('|', operacao, historico) from rastro where rotina = 'METAS'"),
           QStringList{"E|032024 - AUTO - " + clicked});
  QCOMPARE(s.screen->dataset()->rowCount(), 1);
}

// On opening, the dataset stands on its last row, which is index 1 for these two goals.
void TestFrmMetas::opensOnTheLastGoal() {
  QVERIFY(run("insert into metas (referencia, opcao, qtd) values ('012024', '01', 1), ('022024', '02', 2)"));
  MetasScreen s;
  // Row 1 is the second goal inserted, so the reference checked next is its month.
  QCOMPARE(s.screen->dataset()->row(), 1);
  QCOMPARE(s.screen->dataset()->value("referencia").toString(), QStringLiteral("022024"));
}

void TestFrmMetas::closingAsksWhileAGoalIsNotAdded_data() {
  QTest::addColumn<QString>("before");  // "typed": a goal typed; "added": typed and added; "": nothing
  QTest::addColumn<bool>("viaSair");    // "Sair", or the close box
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("asked");
  QTest::addColumn<bool>("closes");
  QTest::newRow("typed, Sair, Não keeps it") << "typed" << true << int(QMessageBox::No) << true << false;
  QTest::newRow("typed, close box, Sim closes") << "typed" << false << int(QMessageBox::Yes) << true << true;
  QTest::newRow("added, Sair closes at once") << "added" << true << int(QMessageBox::No) << false << true;
  QTest::newRow("nothing typed, close box closes at once") << "" << false << int(QMessageBox::No) << false << true;
}

// Either leaves the screen with the Sair button or with the close box, answering the discard
// question as scripted, then checks whether it was asked, whether the screen closed, and what was
// saved.
void TestFrmMetas::closingAsksWhileAGoalIsNotAdded() {
  QFETCH(QString, before);
  QFETCH(bool, viaSair);
  QFETCH(int, answer);
  QFETCH(bool, asked);
  QFETCH(bool, closes);
  ScriptedMessages messages;
  MetasScreen s;
  // A goal that was added leaves nothing pending, so closing does not ask.
  if (before == QLatin1String("added")) {
    s.add("032024", "03-AUTO", "10");
    QCOMPARE(goals(), QStringList{"032024|03|10"});
  } else if (before == QLatin1String("typed")) {
    s.referencia->setFocus();
    QTest::keyClicks(s.referencia, QStringLiteral("042024"));
    s.qtd->setFocus();
    QTest::keyClicks(s.qtd, QStringLiteral("7"));
  }
  // A null button makes closeAsUser close through the window's close box instead of pressing Sair.
  const Closing c = closeAsUser(s.dialog.get(), messages, QMessageBox::StandardButton(answer),
                                viaSair ? child<QPushButton>(s.dialog.get(), "btcancelar") : nullptr);
  // discardQuestion gives the messages expected when the screen asks before discarding typed data.
  QCOMPARE(c.asked, asked ? discardQuestion() : QStringList());
  QCOMPARE(c.closed, closes);
  // When the screen stays open, the typed reference and quantity are still in their fields.
  if (!closes) {
    QCOMPARE(s.referencia->value(), QStringLiteral("042024"));
    QCOMPARE(s.qtd->text(), QStringLiteral("7"));
  }
  // Closing never saves a goal that was typed but not added.
  QCOMPARE(goals().size(), before == QLatin1String("added") ? 1 : 0);
}

QTEST_MAIN(TestFrmMetas)
#include "tst_frmmetas.moc"
