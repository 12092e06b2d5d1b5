// Every screen of the program opened on a small demo brokerage, as a person looking around meets them: none
// complains as it opens, and those that list their rows as they open show the demo's.
#include <QtTest>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include "app/messages.h"
#include "app/screens.h"
#include "data/session.h"
#include "demo/core/demobuilder.h"
#include "program/everyscreen.h"
#include "tests/support/testdatabase.h"

namespace {

// The rows of each grid of `screen`, by the grid's name.
QMap<QString, int> gridRows(QDialog *screen) {
  QMap<QString, int> rows;
  for (QTableView *grid : screen->findChildren<QTableView *>())
    if (grid->model()) rows.insert(grid->objectName(), grid->model()->rowCount());
  return rows;
}

}  // namespace

class TestDemoScreens : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void everyScreenOpens_data();
  void everyScreenOpens();
  void cleanupTestCase() { Screens::setHook({}); }

 private:
  QTemporaryDir folder_;
};

void TestDemoScreens::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  QVERIFY(folder_.isValid());
  Demo::Plan plan;
  plan.statementsFolder = folder_.path();
  plan.companySales = 24;
  plan.individualSales = 12;
  plan.adesaoSales = 6;
  plan.autoSales = 10;
  plan.propertySales = 4;
  Session::instance().login(QStringLiteral("ADMIN"));
  QVERIFY2(Demo::build(QSqlDatabase::database(), plan, {}, &error), qPrintable(error));
  registerEveryScreen();
  // a screen that opens another as it shows (the account statement opens the monthly processing) is
  // looked at on its own
  Screens::setHook([](QDialog *) { return int(QDialog::Rejected); });
}

namespace {

// The lists that show their rows as they open, and the fewest rows of the demo each must show.
struct ListShown {
  QString grid;
  int fewest = 0;
  int tab = -1;  // the tab shown first when the list is on another
};
const QHash<QString, ListShown> &listsShown() {
  static const QHash<QString, ListShown> lists{
      {QStringLiteral("TFrmAdministradoras"), {QStringLiteral("DBGrid1"), 3}},
      {QStringLiteral("TFrmProdutos"), {QStringLiteral("DBGrid1"), 12}},
      {QStringLiteral("TFrmComSeguradoraCorretora"), {QStringLiteral("DBGrid1"), 12}},  // the operators' tables
      {QStringLiteral("TFrmComPersonal"), {QStringLiteral("DBGrid1"), 42}},             // producers' percentages
      {QStringLiteral("TFrmProducao"), {QStringLiteral("DBGrid1"), 10}},                // the Auto sales
      {QStringLiteral("TfrmMetas"), {QStringLiteral("DBGrid1"), 72}},
      {QStringLiteral("TFrmContasCorrentes"), {QStringLiteral("DBGrid1"), 3}},
      {QStringLiteral("TFrmPlanoContas"), {QStringLiteral("DBGrid1"), 20}},
      {QStringLiteral("TFrmBaixarParcAut"), {QStringLiteral("grdLotes"), 60, 1}},       // the imported statements
  };
  return lists;
}

}  // namespace

void TestDemoScreens::everyScreenOpens_data() {
  QTest::addColumn<QString>("screen");
  QTest::addColumn<QStringList>("said");
  QVERIFY(Screens::names().size() > 40);
  for (const QString &name : listsShown().keys()) QVERIFY2(Screens::names().contains(name), qPrintable(name));
  for (const QString &name : Screens::names())
    QTest::newRow(qPrintable(name))
        << name
        << (name == QLatin1String("TFrmRelCCImp")
                ? QStringList{QStringLiteral("Para realizar este procedimento, realize\no processamento financeiro")}
                : QStringList{});
}

void TestDemoScreens::everyScreenOpens() {
  QFETCH(QString, screen);
  QFETCH(QStringList, said);
  ScriptedMessages messages;
  std::unique_ptr<QDialog> dialog(Screens::create(screen, nullptr));
  QVERIFY(dialog);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  const ListShown list = listsShown().value(screen);
  if (list.tab >= 0) dialog->findChild<QTabWidget *>()->setCurrentIndex(list.tab);
  // what the screen does as it first shows, however busy the machine
  QTest::qWait(20);
  QTRY_COMPARE(messages.texts(), said);
  if (list.grid.isEmpty()) return;
  QTRY_VERIFY2(gridRows(dialog.get()).value(list.grid) >= list.fewest,
               qPrintable(QStringLiteral("%1 rows in %2 of %3")
                              .arg(gridRows(dialog.get()).value(list.grid))
                              .arg(list.grid, QStringList(gridRows(dialog.get()).keys()).join(u' '))));
}

QTEST_MAIN(TestDemoScreens)
#include "tst_demoscreens.moc"
