/*
 * Checks that an installation of the embedded database cut short at any point is finished by the
 * next start, after which ADMIN / ADMIN passes adminLoginProblem. One case kills a separately run
 * copy of the program with SIGKILL while the server's new data folder is being written and expects
 * the next copy to report "pronto iniciou". The data-driven case drops the database through a
 * server the test keeps running, starts a copy given "--cut-after" and a step, and expects the
 * next copy to report "pronto usou". cleanupTestCase releases the held server and stops any left
 * running, then expects no server process for the folder.
 */
#include <QtTest>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

#include "app/databasesetup.h"
#include "app/embeddedserver.h"
#include "app/schemainstaller.h"
#include "common/scramble.h"
#include "tests/app/servercopies.h"

// A first start killed at any point of the installation leaves a database that the next start
// completes, and ADMIN / ADMIN logs in there.
class TestInterruptedInstall : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();

  void killedWhileTheDataFolderIsMade();
  void killedInstallationIsCompletedNextTime_data();
  void killedInstallationIsCompletedNextTime();

 private:
  QString folder() const { return dir_.filePath(QStringLiteral("velmora")); }
  // What stands between ADMIN and the login on the folder's database; empty when nothing does.
  QString adminLoginProblem();
  bool installed();

  // Made under the test program's own directory; the XXXXXX part is replaced so each run gets its
  // own folder, removed when the test object is destroyed.
  QTemporaryDir dir_{QCoreApplication::applicationDirPath() + QStringLiteral("/interrupted-XXXXXX")};
  // The test's own use of the server, which keeps it running between the copies of the table's rows.
  std::unique_ptr<EmbeddedServer> held_;
};

namespace {

const QString kProbe = QStringLiteral("probe");

template <typename Work>
auto withDatabase(const EmbeddedServer &server, Work work) {
  // Starts as the default value of the work's result type, so the caller gets an empty string or
  // false when the connection does not open.
  decltype(work(QSqlDatabase())) result{};
  {
    QString error;
    const ConnectionSettings settings = server.connectionSettings(QString::fromLatin1(kEmbeddedDatabase));
    if (settings.open(kProbe, &error)) result = work(QSqlDatabase::database(kProbe));
    // Fetched without opening, so the close also runs when open failed.
    QSqlDatabase::database(kProbe, false).close();
  }
  QSqlDatabase::removeDatabase(kProbe);
  return result;
}

}  // namespace

void TestInterruptedInstall::initTestCase() { QVERIFY(dir_.isValid()); }

void TestInterruptedInstall::cleanupTestCase() {
  QString error;
  // The held server is released before it is destroyed, and a failed release fails the cleanup.
  if (held_) QVERIFY2(held_->release(&error), qPrintable(error));
  held_.reset();
  // Stops a server that the killed or cut copies may have left running; its error is not checked,
  // and the next line proves the outcome.
  EmbeddedServer(folder()).stop(&error);
  QCOMPARE(serverProcesses(folder()), QList<qint64>());
}

// The checks run in order and the first to fail gives the answer: a missing ADMIN row, the stored
// scramble, the rights column, then the schema version.
QString TestInterruptedInstall::adminLoginProblem() {
  const EmbeddedServer server(folder());
  return withDatabase(server, [](QSqlDatabase db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT senha, usuarios FROM usuarios WHERE nome = 'ADMIN'")) || !q.next())
      return QStringLiteral("no ADMIN");
    if (q.value(0).toString() != Scramble::scramble(QStringLiteral("ADMIN"))) return QStringLiteral("password");
    if (q.value(1).toString() != QLatin1String("5")) return QStringLiteral("rights");
    // The installation counts as complete only when the highest versao equals the installer's
    // kSchemaVersion.
    if (!q.exec(QStringLiteral("SELECT MAX(versao) FROM versao_esquema")) || !q.next() ||
        q.value(0).toInt() != SchemaInstaller::kSchemaVersion)
      return QStringLiteral("not marked complete");
    return QStringLiteral("");
  });
}

// True when versao_esquema has at least one row; a missing table or a connection that does not
// open both give false.
bool TestInterruptedInstall::installed() {
  const EmbeddedServer server(folder());
  return withDatabase(server, [](QSqlDatabase db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM versao_esquema")) && q.next() && q.value(0).toInt() > 0;
  });
}

void TestInterruptedInstall::killedWhileTheDataFolderIsMade() {
  ServerCopy killed(folder());
  QCOMPARE(killed.nextLine(), QStringLiteral("iniciando"));
  // Killed once the server's own tables are being written into the new folder.
  QElapsedTimer clock;
  clock.start();
  auto making = [&] {
    // Waits for a data.init-* folder holding a mysql folder, polling every 20 ms for at most a
    // minute.
    const QStringList fresh = QDir(folder()).entryList({QStringLiteral("data.init-*")}, QDir::Dirs);
    return !fresh.isEmpty() && QFileInfo::exists(folder() + u'/' + fresh.first() + QStringLiteral("/mysql"));
  };
  while (!making() && clock.elapsed() < 60000) QThread::msleep(20);
  QVERIFY(making());
  killed.signal(SIGKILL);
  QVERIFY(killed.ends());
  // The data folder exists only once it is complete, so a kill before then must leave none.
  QVERIFY2(!QFileInfo::exists(folder() + QStringLiteral("/data")), "killed before its data folder was complete");

  ServerCopy next(folder());
  QCOMPARE(next.nextLine(), QStringLiteral("iniciando"));
  QCOMPARE(next.nextLine(120), QStringLiteral("pronto iniciou"));
  QCOMPARE(adminLoginProblem(), QString());
  // "fim" asks the copy to end, and ends() then waits for it.
  next.send(QStringLiteral("fim"));
  QVERIFY(next.ends());
  QCOMPARE(serverProcesses(folder()), QList<qint64>());
}

void TestInterruptedInstall::killedInstallationIsCompletedNextTime_data() {
  QTest::addColumn<QString>("step");
  // Counts the statements of 900_first_rows.sql, so that row cuts after its last statement; if no
  // script has that name, the step reads "#0".
  qsizetype firstRows = 0;
  for (const SchemaInstaller::Script &script : SchemaInstaller::bundledScripts())
    if (script.name == QLatin1String("900_first_rows.sql"))
      firstRows = SchemaInstaller::splitStatements(script.text).size();
  QTest::newRow("after the first table") << "010_security.sql#1";
  QTest::newRow("after the parameters table") << "010_security.sql#2";
  QTest::newRow("among the procedures") << "500_procedures.sql#3";
  QTest::newRow("after the first rows") << QStringLiteral("900_first_rows.sql#%1").arg(firstRows);
  QTest::newRow("after the first user") << "first-user";
}

void TestInterruptedInstall::killedInstallationIsCompletedNextTime() {
  QFETCH(QString, step);
  QString error;
  // The server is started on the first row only and kept for the later ones.
  if (!held_) {
    held_ = std::make_unique<EmbeddedServer>(folder());
    QVERIFY2(held_->start(&error), qPrintable(error));
  }
  // Dropping the database makes each row install from scratch; the query's result is ignored.
  withDatabase(*held_, [](QSqlDatabase db) { return QSqlQuery(db).exec(QStringLiteral("DROP DATABASE velmora")); });

  ServerCopy cut(folder(), {QStringLiteral("--cut-after"), step});
  QCOMPARE(cut.nextLine(), QStringLiteral("iniciando"));
  QVERIFY(cut.ends());
  // The cut copy must end as a crash, not with an exit code.
  QCOMPARE(cut.process().exitStatus(), QProcess::CrashExit);
  QVERIFY2(!installed(), "the cut installation is not taken for a complete one");

  ServerCopy next(folder());
  QCOMPARE(next.nextLine(), QStringLiteral("iniciando"));
  // "pronto usou" rather than "pronto iniciou", since the held server already made the data
  // folder.
  QCOMPARE(next.nextLine(), QStringLiteral("pronto usou"));
  QCOMPARE(adminLoginProblem(), QString());
  next.send(QStringLiteral("fim"));
  QVERIFY(next.ends());
  QCOMPARE(next.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestInterruptedInstall)
#include "tst_interruptedinstall.moc"
