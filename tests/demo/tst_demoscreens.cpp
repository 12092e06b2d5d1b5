// Every screen of the program opened on a small demo brokerage, as a person looking around meets them: none
// complains as it opens, and those that list their rows as they open show the demo's.
#include <QtTest>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include "app/corescreens.h"
#include "app/messages.h"
#include "app/screens.h"
#include "commissions/commissionscreens.h"
#include "data/session.h"
#include "demo/core/demobuilder.h"
#include "finance/financescreens.h"
#include "production/productionscreens.h"
#include "registries/registryscreens.h"
#include "reports/frmcurvaabc.h"
#include "reports/productionreportscreens.h"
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
  void everyScreenOpensQuietly_data();
  void everyScreenOpensQuietly();
  void listsShowTheDemosRows_data();
  void listsShowTheDemosRows();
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
  registerCoreScreens();
  registerRegistryScreens();
  registerProductionScreens();
  registerCommissionScreens();
  registerFinanceScreens();
  registerAbcCurveScreens();
  registerProductionReportScreens();
  // a screen that opens another as it shows (the account statement opens the monthly processing) is
  // looked at on its own
  Screens::setHook([](QDialog *) { return int(QDialog::Rejected); });
}

void TestDemoScreens::everyScreenOpensQuietly_data() {
  QTest::addColumn<QString>("screen");
  QTest::addColumn<QStringList>("said");
  QVERIFY(Screens::names().size() > 40);
  for (const QString &name : Screens::names())
    QTest::newRow(qPrintable(name))
        << name
        << (name == QLatin1String("TFrmRelCCImp")
                ? QStringList{QStringLiteral("Para realizar este procedimento, realize\no processamento financeiro")}
                : QStringList{});
}

void TestDemoScreens::everyScreenOpensQuietly() {
  QFETCH(QString, screen);
  QFETCH(QStringList, said);
  ScriptedMessages messages;
  std::unique_ptr<QDialog> dialog(Screens::create(screen, nullptr));
  QVERIFY(dialog);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  // what the screen does as it first shows, however busy the machine
  QTest::qWait(20);
  QTRY_COMPARE(messages.texts(), said);
}

void TestDemoScreens::listsShowTheDemosRows_data() {
  // "screen", the grid, the fewest rows it must show; the tab shown first when the list is on another
  QTest::addColumn<QString>("screen");
  QTest::addColumn<QString>("grid");
  QTest::addColumn<int>("fewest");
  QTest::addColumn<int>("tab");
  QTest::newRow("administrators") << "TFrmAdministradoras" << "DBGrid1" << 3 << -1;
  QTest::newRow("products") << "TFrmProdutos" << "DBGrid1" << 12 << -1;
  QTest::newRow("operators' commission tables") << "TFrmComSeguradoraCorretora" << "DBGrid1" << 12 << -1;
  QTest::newRow("producers' percentages") << "TFrmComPersonal" << "DBGrid1" << 42 << -1;
  QTest::newRow("Auto sales") << "TFrmProducao" << "DBGrid1" << 10 << -1;
  QTest::newRow("goals") << "TfrmMetas" << "DBGrid1" << 72 << -1;
  QTest::newRow("accounts") << "TFrmContasCorrentes" << "DBGrid1" << 3 << -1;
  QTest::newRow("chart of accounts") << "TFrmPlanoContas" << "DBGrid1" << 20 << -1;
  QTest::newRow("imported statements") << "TFrmBaixarParcAut" << "grdLotes" << 60 << 1;
}

void TestDemoScreens::listsShowTheDemosRows() {
  QFETCH(QString, screen);
  QFETCH(QString, grid);
  QFETCH(int, fewest);
  QFETCH(int, tab);
  ScriptedMessages messages;
  std::unique_ptr<QDialog> dialog(Screens::create(screen, nullptr));
  QVERIFY(dialog);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  if (tab >= 0) dialog->findChild<QTabWidget *>()->setCurrentIndex(tab);
  QTRY_VERIFY2(gridRows(dialog.get()).value(grid) >= fewest,
               qPrintable(QStringLiteral("%1 in %2").arg(gridRows(dialog.get()).value(grid)).arg(QStringList(gridRows(dialog.get()).keys()).join(u' '))));
  QVERIFY(messages.texts().isEmpty());
}

QTEST_MAIN(TestDemoScreens)
#include "tst_demoscreens.moc"
