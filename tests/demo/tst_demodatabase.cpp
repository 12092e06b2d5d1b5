// The demo's database through its life: made and built on first use, opened as it is the next time, built
// again with --recriar or after a build cut short, and never the brokerage's own books dropped.
#include <QtTest>
#include <QLabel>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSettings>
#include <QTemporaryDir>

#include "app/frmbemvindo.h"
#include "app/frmprincipal.h"
#include "app/startup.h"
#include "demo/demodatabase.h"
#include "tests/support/testdatabase.h"

namespace {

QTemporaryDir &statements() {
  static QTemporaryDir dir;
  return dir;
}

Demo::Plan tinyPlan() {
  Demo::Plan plan;
  plan.statementsFolder = statements().path();
  plan.months = 3;
  plan.companySales = 3;
  plan.individualSales = 2;
  plan.adesaoSales = 1;
  plan.autoSales = 2;
  plan.propertySales = 1;
  return plan;
}

ConnectionSettings demoSettings() {
  ConnectionSettings settings = TestDatabase::serverSettings();
  settings.database = Demo::kDatabase;
  return settings;
}

// A statement on the demo's database, through a connection of its own.
QVariant demoScalar(const QString &sql) {
  QVariant value = QStringLiteral("<no row>");
  QString error;
  {
    if (!demoSettings().open(QStringLiteral("peek"), &error)) return error;
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("peek")));
    if (!execBound(q, sql, {}, &error)) value = error;
    else if (q.next()) value = q.value(0);
    QSqlDatabase::database(QStringLiteral("peek")).close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("peek"));
  return value;
}

bool demoRun(const QString &sql) {
  QString error;
  bool ok = false;
  {
    if (!demoSettings().open(QStringLiteral("peek"), &error)) return false;
    ok = execBound(QSqlDatabase::database(QStringLiteral("peek")), sql, {}, &error);
    QSqlDatabase::database(QStringLiteral("peek")).close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("peek"));
  if (!ok) qWarning("%s", qPrintable(error));
  return ok;
}

// A row the builder never writes: whether it survived tells whether the demo was built again.
const QString kMark = QStringLiteral("insert into metas (referencia, opcao, qtd) values ('011999', '01', 1)");
const QString kMarkCount = QStringLiteral("select count(*) from metas where referencia = '011999'");

}  // namespace

class TestDemoDatabase : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void life_data();
  void life();
  void theBuildShowsItsProgressInAWindow();
  void oneCopyPreparesAtATime();
  void theBrokeragesBooksAreNeverDropped();
  void theProgramOnTheDemo();
};

void TestDemoDatabase::initTestCase() {
  QString error;
  // the server's own connection, to start from no demo at all
  ConnectionSettings server = TestDatabase::serverSettings();
  QVERIFY2(server.open(QStringLiteral("server"), &error), qPrintable(error));
  QVERIFY(execBound(QSqlDatabase::database(QStringLiteral("server")),
                    QStringLiteral("DROP DATABASE IF EXISTS velmora_demo"), {}, &error));
  QSqlDatabase::database(QStringLiteral("server")).close();
  QSqlDatabase::removeDatabase(QStringLiteral("server"));
}

void TestDemoDatabase::life_data() {
  // Each row runs on what the row before it left.
  QTest::addColumn<QString>("before");  // a statement run on the demo's database first, or nothing
  QTest::addColumn<bool>("recreate");
  QTest::addColumn<bool>("built");
  QTest::newRow("first use: created and built") << QString() << false << true;
  QTest::newRow("second use: opened as it is") << kMark << false << false;
  QTest::newRow("--recriar: built again, the user's rows gone") << QString() << true << true;
  QTest::newRow("a build cut short: built again")
      << QStringLiteral("update parametros set razaosocial = 'INTERROMPIDA'") << false << true;
}

void TestDemoDatabase::life() {
  QFETCH(QString, before);
  QFETCH(bool, recreate);
  QFETCH(bool, built);
  if (!before.isEmpty()) QVERIFY(demoRun(before));
  if (before == kMark) QCOMPARE(demoScalar(kMarkCount).toInt(), 1);
  if (before.startsWith(QLatin1String("update"))) QVERIFY(demoRun(kMark));

  QStringList steps;
  Demo::Prepared prepared;
  QString error;
  QVERIFY2(Demo::prepareDatabase(demoSettings(), recreate,
                                 [&](const QString &step, int, int) {
                                   if (steps.isEmpty() || steps.last() != step) steps << step;
                                 },
                                 &prepared, &error, tinyPlan()),
           qPrintable(error));
  QCOMPARE(prepared.built, built);
  QCOMPARE(steps.isEmpty(), !built);
  // a build leaves no row of before; opening as it is leaves the user's rows
  QCOMPARE(demoScalar(kMarkCount).toInt(), built ? 0 : 1);
  QCOMPARE(demoScalar(QStringLiteral("select count(*) from seguros")).toInt(), 9);
  QCOMPARE(demoScalar(QStringLiteral("select razaosocial from parametros")).toString(), Demo::kCompanyName);
  // the first user of the demo, as the login knows it
  QCOMPARE(demoScalar(QStringLiteral("select count(*) from usuarios where nome = 'ADMIN'")).toInt(), 1);
}

void TestDemoDatabase::theBuildShowsItsProgressInAWindow() {
  // Started from the desktop no terminal shows the build: a window does, from its first step to its last;
  // a demo opened as it is shows none.
  QStringList labels;
  Demo::Prepared prepared;
  QString error;
  for (const bool recreate : {true, false}) {
    Demo::ProgressWindow window;
    QVERIFY2(Demo::prepareDatabase(demoSettings(), recreate,
                                   [&](const QString &step, int done, int total) {
                                     window.tell(step, done, total);
                                     labels << window.text()->text();
                                     QVERIFY(window.dialog()->isVisible());
                                     QCOMPARE(window.gauge()->maximum(), total);
                                     QCOMPARE(window.gauge()->value(), done);
                                   },
                                   &prepared, &error, tinyPlan()),
             qPrintable(error));
    QCOMPARE(prepared.built, recreate);
    QCOMPARE(window.dialog() != nullptr, recreate);
  }
  QVERIFY(!labels.isEmpty());
  QCOMPARE(labels.first(), QStringLiteral("Criando a corretora de demonstração…\nContas e parâmetros"));
  QCOMPARE(labels.last(), QStringLiteral("Criando a corretora de demonstração…\nConcluindo"));
  QVERIFY(labels.contains(QStringLiteral("Criando a corretora de demonstração…\nExtratos das operadoras")));
}

void TestDemoDatabase::oneCopyPreparesAtATime() {
  // Another copy of the program holds the build's lock (a second click on the menu while the first builds):
  // this one waits, and past its wait says so and leaves the demo as it was; once the other is done it
  // opens the demo as the other left it.
  QVERIFY(demoRun(kMark));
  QString error;
  ConnectionSettings server = TestDatabase::serverSettings();
  server.database.clear();
  {
    QVERIFY2(server.open(QStringLiteral("other copy"), &error), qPrintable(error));
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("other copy")));
    QVERIFY2(execBound(q, QStringLiteral("select get_lock(?, 0)"), {Demo::kBuildLock}, &error), qPrintable(error));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    Demo::Prepared prepared;
    QVERIFY(!Demo::prepareDatabase(demoSettings(), true, {}, &prepared, &error, tinyPlan(), 1));
    QCOMPARE(error, Demo::kBusy);
    QCOMPARE(demoScalar(kMarkCount).toInt(), 1);  // not dropped, not rebuilt
    QSqlDatabase::database(QStringLiteral("other copy")).close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("other copy"));
  Demo::Prepared prepared;
  QVERIFY2(Demo::prepareDatabase(demoSettings(), false, {}, &prepared, &error, tinyPlan(), 1), qPrintable(error));
  QVERIFY(!prepared.built);
  QCOMPARE(demoScalar(kMarkCount).toInt(), 1);
}

void TestDemoDatabase::theBrokeragesBooksAreNeverDropped() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(QStringLiteral("t_demo_books"), &error), qPrintable(error));
  QVERIFY(run(QStringLiteral("insert into metas (referencia, opcao, qtd) values ('011999', '01', 1)")));
  ConnectionSettings books = TestDatabase::serverSettings();
  books.database = QStringLiteral("t_demo_books");
  Demo::Prepared prepared;
  QVERIFY(!Demo::prepareDatabase(books, true, {}, &prepared, &error, tinyPlan()));
  QCOMPARE(error, QStringLiteral("A demonstração só recria o banco velmora_demo."));
  QCOMPARE(rows(kMarkCount), 1);
}

void TestDemoDatabase::theProgramOnTheDemo() {
  // A configured statements folder of the brokerage's own is not the demo's: the program on the demo lists
  // the statements the demo wrote, and its window says it is the demo.
  QTemporaryDir config;
  const QString ini = config.filePath(QStringLiteral("velmora.ini"));
  QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("documentos/extratos"), QStringLiteral("/srv/extratos"));
  AppConfig books = AppConfig::loadFrom(ini);
  QCOMPARE(books.statementsFolder(), QStringLiteral("/srv/extratos"));
  Startup startup(books);
  QTextStream err(stderr);
  Demo::useDemoDatabase(startup, false, err);
  QCOMPARE(AppConfig::loadFrom(ini).statementsFolder(), Demo::statementsFolder());
  QVERIFY(Demo::statementsFolder().endsWith(QStringLiteral("Velmora/Demonstração/Extratos")));
  {
    TFrmPrincipal window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Velmora - Sistema Integrado de Gestão - DEMONSTRAÇÃO"));
  }
  // the login says who may enter, so a person who never read the README gets in
  for (const QString &hint : {Demo::kLoginHint, QString()}) {
    TFrmBemVindo login;
    auto *label = login.findChild<QLabel *>(QStringLiteral("lbdica"));
    QCOMPARE(label ? label->text() : QString(), hint);
    TFrmBemVindo::setHint({});
  }
  AppConfig::setDocumentsRoot({});
  TFrmPrincipal::setCaptionMark({});
}

QTEST_MAIN(TestDemoDatabase)
#include "tst_demodatabase.moc"
