/*
 * Runs several copies of a helper program on one data folder and checks, through serverProcesses,
 * how many server processes remain for that folder as copies start, save and end. Each copy is
 * driven by lines: it prints "iniciando", then "pronto iniciou" when it started the server or
 * "pronto usou" when it found one running, and answers "gravado" to a "grava" command. A copy is
 * ended by the "fim" or "sai" command, by closing its input, or by a signal. Every test uses the
 * same folder(), so cleanup, which stops whatever server is left there, is what lets each test
 * start with no server.
 */
#include <QtTest>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "app/embeddedserver.h"
#include "tests/app/servercopies.h"

// Copies of the program on one data folder, each a process of its own: the server runs exactly while at
// least one copy uses it, whichever copy started it and however the others ended.
class TestServerCopies : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanup();

  void firstStartWithoutUserVariable();
  void lastCopyStopsTheServer_data();
  void lastCopyStopsTheServer();
  void serverOfAKilledCopyIsTakenOverAndStopped();
  void starterEndsFirstAndTheOtherKeepsSaving();

 private:
  QString folder() const { return dir_.filePath(QStringLiteral("velmora")); }
  // The temporary folder lies beside the test binary and goes away with the test object; folder()
  // names one fixed subfolder inside it for every test.
  QTemporaryDir dir_{QCoreApplication::applicationDirPath() + QStringLiteral("/copies-XXXXXX")};
};

void TestServerCopies::initTestCase() { QVERIFY(dir_.isValid()); }

void TestServerCopies::cleanup() {
  // Whatever a failed test left running is stopped here.
  QString error;
  // Runs after passing tests too; the error text is dropped because often there is nothing left to
  // stop.
  EmbeddedServer(folder()).stop(&error);
}

void TestServerCopies::firstStartWithoutUserVariable() {
  // The copy must start with none of USER, LOGNAME or XDG_RUNTIME_DIR in its environment.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("USER"));
  environment.remove(QStringLiteral("LOGNAME"));
  environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  QString folder = this->folder();
  QStringList launcher;
  QString program;
  // Root's server account is root whatever $USER says, so as root the copy runs as an ordinary user
  // (nobody), from a place that user can reach: a build tree may lie in a folder closed to others.
  QTemporaryDir place(QStringLiteral("/tmp/vnobody-XXXXXX"));
  if (geteuid() == 0) {
    program = place.filePath(QStringLiteral("velmora_servercopy"));
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/velmora_servercopy"), program));
    // The folder is handed to uid and gid 65534 with mode 0755, so the setpriv launcher below can
    // run the copied binary and create the data folder there.
    QCOMPARE(::chown(QFile::encodeName(place.path()).constData(), 65534, 65534), 0);
    QCOMPARE(::chmod(QFile::encodeName(place.path()).constData(), 0755), 0);
    // Both the data folder and HOME move into that place, so this test's folder differs from
    // folder() when run as root.
    folder = place.filePath(QStringLiteral("velmora"));
    environment.insert(QStringLiteral("HOME"), place.path());
    launcher = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups"), QStringLiteral("--")};
  }
  // Needed besides cleanup, which only stops a server on folder(), not on the folder under the
  // root-only place.
  const auto stopAnyway = qScopeGuard([folder] {
    QString error;
    EmbeddedServer(folder).stop(&error);
  });

  ServerCopy copy(folder, {}, environment, launcher, program);
  QCOMPARE(copy.nextLine(), QStringLiteral("iniciando"));
  // The only nextLine call given an argument, 120, for the first start on an empty folder.
  QCOMPARE(copy.nextLine(120), QStringLiteral("pronto iniciou"));
  QCOMPARE(copy.ask(QStringLiteral("grava NORTE")), QStringLiteral("gravado"));
  copy.send(QStringLiteral("fim"));
  QVERIFY(copy.ends());
  QCOMPARE(copy.process().exitCode(), 0);
  QCOMPARE(serverProcesses(folder), QList<qint64>());
}

void TestServerCopies::lastCopyStopsTheServer_data() {
  // An empty ending with a zero signal means the copy's input is closed instead.
  QTest::addColumn<QString>("ending");  // a command of the copy, or the signal sent to it
  QTest::addColumn<int>("signal");
  QTest::addColumn<bool>("whileStarting");
  QTest::newRow("normal end") << "fim" << 0 << false;
  QTest::newRow("end of its input") << "" << 0 << false;
  QTest::newRow("SIGTERM") << "" << int(SIGTERM) << false;
  QTest::newRow("SIGHUP: its terminal closed") << "" << int(SIGHUP) << false;
  QTest::newRow("exit(): its display lost") << "sai" << 0 << false;
  // With whileStarting the signal comes after "iniciando", before the copy reports it is ready.
  QTest::newRow("SIGINT while it starts") << "" << int(SIGINT) << true;
}

void TestServerCopies::lastCopyStopsTheServer() {
  QFETCH(QString, ending);
  QFETCH(int, signal);
  QFETCH(bool, whileStarting);
  ServerCopy copy(folder());
  QCOMPARE(copy.nextLine(), QStringLiteral("iniciando"));
  if (!whileStarting) {
    QCOMPARE(copy.nextLine(), QStringLiteral("pronto iniciou"));
    QCOMPARE(copy.ask(QStringLiteral("grava SUL")), QStringLiteral("gravado"));
    QCOMPARE(serverProcesses(folder()).size(), 1);
  }
  // A signal takes precedence over a command, and a command over closing the input.
  if (signal)
    copy.signal(signal);
  else if (!ending.isEmpty())
    copy.send(ending);
  else
    copy.process().closeWriteChannel();
  QVERIFY(copy.ends());
  // Even after SIGTERM, SIGHUP or SIGINT the copy is expected to exit normally rather than be
  // killed by the signal.
  QCOMPARE(copy.process().exitStatus(), QProcess::NormalExit);
  QCOMPARE(serverProcesses(folder()), QList<qint64>());
  // The server's pid file must be gone along with the process.
  QVERIFY(!QFileInfo::exists(folder() + QStringLiteral("/mariadb.pid")));
}

void TestServerCopies::serverOfAKilledCopyIsTakenOverAndStopped() {
  ServerCopy killed(folder());
  QCOMPARE(killed.nextLine(), QStringLiteral("iniciando"));
  QCOMPARE(killed.nextLine(), QStringLiteral("pronto iniciou"));
  QCOMPARE(killed.ask(QStringLiteral("grava LESTE")), QStringLiteral("gravado"));
  killed.signal(SIGKILL);
  QVERIFY(killed.ends());
  // Nothing could stop it: the server runs on, used by no copy.
  const QList<qint64> left = serverProcesses(folder());
  QCOMPARE(left.size(), 1);

  ServerCopy next(folder());
  QCOMPARE(next.nextLine(), QStringLiteral("iniciando"));
  // The next copy finds the orphaned server instead of starting one, and the process list stays
  // the same.
  QCOMPARE(next.nextLine(), QStringLiteral("pronto usou"));
  QCOMPARE(serverProcesses(folder()), left);
  QCOMPARE(next.ask(QStringLiteral("grava OESTE")), QStringLiteral("gravado"));
  next.send(QStringLiteral("fim"));
  QVERIFY(next.ends());
  QCOMPARE(next.process().exitCode(), 0);
  // It stops a server it did not start, because it was the last copy using it.
  QCOMPARE(serverProcesses(folder()), QList<qint64>());
}

void TestServerCopies::starterEndsFirstAndTheOtherKeepsSaving() {
  ServerCopy starter(folder());
  QCOMPARE(starter.nextLine(), QStringLiteral("iniciando"));
  QCOMPARE(starter.nextLine(), QStringLiteral("pronto iniciou"));
  ServerCopy other(folder());
  QCOMPARE(other.nextLine(), QStringLiteral("iniciando"));
  QCOMPARE(other.nextLine(), QStringLiteral("pronto usou"));

  starter.send(QStringLiteral("fim"));
  QVERIFY(starter.ends());
  QCOMPARE(starter.process().exitCode(), 0);
  // The starter's end leaves the server running, because the other copy still uses it.
  QCOMPARE(serverProcesses(folder()).size(), 1);
  QCOMPARE(other.ask(QStringLiteral("grava CENTRO")), QStringLiteral("gravado"));

  other.send(QStringLiteral("fim"));
  QVERIFY(other.ends());
  QCOMPARE(other.process().exitCode(), 0);
  QCOMPARE(serverProcesses(folder()), QList<qint64>());
}

QTEST_GUILESS_MAIN(TestServerCopies)
#include "tst_servercopies.moc"
