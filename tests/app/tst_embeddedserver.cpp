/*
 * Runs the embedded database server inside this test process and checks what its callers rely on.
 * It covers which folders count as private, where the socket goes, and the refusal of a socket
 * folder that others may write or of a server not started for its folder. It also covers a first
 * start that installs the schema and first user, data that outlives a restart, and two server
 * objects on one folder sharing one process. Most tests use the same folder, folder(), and run in
 * declared order: firstStartPreparesTheDatabase writes the region row that dataSurvivesARestart
 * and twoUsersInOneProcessShareTheServer read back. Each test releases what it started, and
 * cleanupTestCase stops anything still running on folder() and checks that no process is left.
 */
#include <QtTest>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/databasesetup.h"
#include "app/embeddedserver.h"
#include "app/schemainstaller.h"
#include "tests/app/servercopies.h"

// The embedded server within one process: its private folders and socket, the refusal of a server that
// is not its own, the first start, and two users of one server. Each server here has a folder of its
// own in the build tree, apart from the run's shared server.
class TestEmbeddedServer : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();

  void makePrivateFolder_data();
  void makePrivateFolder();
  void socketPath_data();
  void socketPath();
  void refusesASocketFolderThatOthersMayWrite();
  void firstStartPreparesTheDatabase();
  void foreignServerOnTheSocketIsRefused();
  void dataSurvivesARestart();
  void twoUsersInOneProcessShareTheServer();
  void unwritableFolderIsReported();
  void missingMariaDbIsReported();

 private:
  // Short data folder whose socket path fits the length limit, so its socket stays inside the
  // folder itself (see socketPath).
  QString folder() const { return dir_.filePath(QStringLiteral("velmora")); }
  // A 100-character component pushes the socket path past the 107-byte limit checked in
  // socketPath, which forces the socket out of the data folder.
  QString longFolder() const { return dir_.filePath(QString(100, u'l') + QStringLiteral("/velmora")); }

  // Placed beside the test binary, so every server here lives in the build tree; the XXXXXX is
  // replaced to make the name unique per run.
  QTemporaryDir dir_{QCoreApplication::applicationDirPath() + QStringLiteral("/embedded-XXXXXX")};
};

namespace {

// Opens a throwaway connection named "probe", runs sql and returns the first column of the first
// row as an int. It returns -1 when the connection fails, and also when the query fails or yields
// no row. The inner scope destroys the query and handle before removeDatabase, because Qt warns
// and keeps the connection if it is still in use when removed.
int count(const ConnectionSettings &s, const QString &sql) {
  int n = -1;
  {
    QString error;
    if (!s.open(QStringLiteral("probe"), &error)) return -1;
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("probe")));
    if (q.exec(sql) && q.next()) n = q.value(0).toInt();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("probe"));
  return n;
}

// How many statements that write the server ran so far, whoever sent them.
int writesSoFar(const ConnectionSettings &s) {
  // Sums server-wide counters of schema, data and account changes, so a write from any connection
  // raises it. The probe's own SELECT is not among them, so reading the number does not change it.
  return count(s, QStringLiteral(
                      "SELECT SUM(variable_value) FROM information_schema.global_status WHERE variable_name IN "
                      "('COM_CREATE_DB', 'COM_CREATE_TABLE', 'COM_CREATE_PROCEDURE', 'COM_ALTER_TABLE', "
                      "'COM_DROP_TABLE', 'COM_INSERT', 'COM_INSERT_SELECT', 'COM_REPLACE', 'COM_UPDATE', "
                      "'COM_DELETE', 'COM_CREATE_USER', 'COM_GRANT')"));
}

// Effective user's name from the password database rather than the environment, empty if the uid
// has no entry; compared against the server's accounts after initTestCase overrode $USER.
QString systemUserName() {
  const passwd *pw = getpwuid(geteuid());
  return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

// Permission bits of the path itself, including setuid, setgid and sticky; lstat does not follow a
// link. Returns -1 when nothing is there. Example: a folder chmod-ed to 0755 gives 493, that is
// 0755.
int mode(const QString &path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

}  // namespace

void TestEmbeddedServer::initTestCase() {
  QVERIFY(dir_.isValid());
  // The server's account must follow the system's user, never what $USER says.
  qputenv("USER", "velmora-ninguem");
}

void TestEmbeddedServer::cleanupTestCase() {
  QString error;
  // A fresh object on folder() can stop a server any earlier test left behind; its error text is
  // not checked because the next line checks the processes directly.
  EmbeddedServer(folder()).stop(&error);
  QVERIFY(serverProcesses(folder()).isEmpty());
}

// Each row names how the path exists before the call and whether makePrivateFolder must accept it.
// Accepted folders end at mode 0700, so a 0755 folder is tightened rather than refused, while
// group or world write, a link, a plain file or another owner is refused.
void TestEmbeddedServer::makePrivateFolder_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("missing: made for the user alone") << "missing" << true;
  QTest::newRow("the user's, private") << "0700" << true;
  QTest::newRow("the user's, others may read: closed to them") << "0755" << true;
  QTest::newRow("the group may write") << "0770" << false;
  QTest::newRow("everyone may write (sticky, as /tmp)") << "1777" << false;
  QTest::newRow("a link to a private folder") << "link" << false;
  QTest::newRow("a plain file") << "file" << false;
  QTest::newRow("another user's, private") << "other" << false;
}

void TestEmbeddedServer::makePrivateFolder() {
  QFETCH(QString, kind);
  QFETCH(bool, accepted);
  // A new base per row, so a folder, link or file made by one row never meets the next.
  QTemporaryDir base(dir_.filePath(QStringLiteral("private-XXXXXX")));
  const QString path = base.filePath(QStringLiteral("f"));
  if (kind == QLatin1String("link")) {
    QVERIFY(QDir().mkdir(base.filePath(QStringLiteral("target"))));
    QVERIFY(QFile::link(base.filePath(QStringLiteral("target")), path));
  } else if (kind == QLatin1String("file")) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
  } else if (kind == QLatin1String("other")) {
    // Giving the folder to uid and gid 65534 needs chown, which only root may do for another user.
    if (geteuid() != 0) QSKIP("only root can give a folder to another user");
    QVERIFY(QDir().mkdir(path));
    QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0700), 0);
  } else if (kind != QLatin1String("missing")) {
    QVERIFY(QDir().mkdir(path));
    // The kind text is read in base 8, so "1777" becomes mode 01777 with the sticky bit set.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), kind.toInt(nullptr, 8)), 0);
  }
  // Taken before the call so a refused path can be compared afterwards; -1 for the missing case.
  const int before = mode(path);
  QString error;
  QCOMPARE(EmbeddedServer::makePrivateFolder(path, &error), accepted);
  if (accepted) {
    QCOMPARE(mode(path), 0700);
    QVERIFY(QFileInfo(path).isDir());
  } else {
    QVERIFY2(error.contains(QStringLiteral("não é de uso exclusivo deste usuário")), qPrintable(error));
    QCOMPARE(mode(path), before);  // a refused folder is left as it was
  }
}

// The socket stays in the data folder only while its path fits. Otherwise it goes into the user's
// runtime folder when that folder is private, and into a per-uid folder under /tmp when the
// runtime folder is open to others or unset.
void TestEmbeddedServer::socketPath_data() {
  QTest::addColumn<bool>("longPath");
  QTest::addColumn<QString>("runtime");  // "private", "open" or "none"
  QTest::addColumn<QString>("expectedFolder");
  // Expected /tmp prefix: "/tmp/velmora-", then the effective uid and a dash, e.g.
  // "/tmp/velmora-1000-" for uid 1000; the rest of the name is not checked.
  const QString hashed = QStringLiteral("/tmp/velmora-%1-").arg(geteuid());
  QTest::newRow("short path: in the data folder") << false << "private" << "data";
  QTest::newRow("long path: the user's runtime folder") << true << "private" << "runtime";
  QTest::newRow("long path, runtime folder open to others: /tmp") << true << "open" << hashed;
  QTest::newRow("long path, no runtime folder: /tmp") << true << "none" << hashed;
}

void TestEmbeddedServer::socketPath() {
  QFETCH(bool, longPath);
  QFETCH(QString, runtime);
  QFETCH(QString, expectedFolder);
  // Kept under /tmp so a socket name inside it stays short even when the data path is long.
  QTemporaryDir runtimeDir(QStringLiteral("/tmp/vrun-XXXXXX"));
  // 0x7755 in Qt's flags is read, write and execute for the owner and read and execute for group
  // and others, so the folder is visible to others but not writable by them.
  if (runtime == QLatin1String("open")) QFile::setPermissions(runtimeDir.path(), QFile::Permissions(0x7755));
  if (runtime == QLatin1String("none"))
    qunsetenv("XDG_RUNTIME_DIR");
  else
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
  const QString data = longPath ? longFolder() : folder();
  const QString socket = EmbeddedServer::defaultSocketPath(data);
  // Unset before any assertion can return early, so the variable never leaks into later tests.
  qunsetenv("XDG_RUNTIME_DIR");

  // 107 bytes plus the terminating null fill the 108-byte sun_path of a Linux Unix-domain socket
  // address.
  QVERIFY2(QFile::encodeName(socket).size() <= 107, qPrintable(socket));
  QVERIFY(socket.endsWith(QStringLiteral("/mariadb.sock")));
  // The expected path is the canonical one, so defaultSocketPath must resolve any links in the
  // temporary directory's path.
  if (expectedFolder == QLatin1String("data"))
    QCOMPARE(socket, QFileInfo(dir_.path()).canonicalFilePath() + QStringLiteral("/velmora/mariadb.sock"));
  else if (expectedFolder == QLatin1String("runtime"))
    QVERIFY2(socket.startsWith(runtimeDir.path() + QStringLiteral("/velmora-")), qPrintable(socket));
  else
    QVERIFY2(socket.startsWith(expectedFolder), qPrintable(socket));
  // One folder has one socket, whichever way its path is written.
  if (runtime != QLatin1String("none")) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
  // A path through ".." names the same folder and must map to the same socket; the variable is
  // restored first so both calls see the same environment.
  QCOMPARE(EmbeddedServer::defaultSocketPath(data + QStringLiteral("/../velmora")), socket);
  qunsetenv("XDG_RUNTIME_DIR");
}

void TestEmbeddedServer::refusesASocketFolderThatOthersMayWrite() {
  // The long path's socket folder in /tmp has a name anyone can foresee; someone made it first.
  qunsetenv("XDG_RUNTIME_DIR");
  EmbeddedServer server(longFolder());
  // Taken from the socket path before start, so the test can occupy that folder first.
  const QString socketFolder = QFileInfo(server.socketPath()).absolutePath();
  QVERIFY2(socketFolder.startsWith(QStringLiteral("/tmp/velmora-")), qPrintable(socketFolder));
  // Clears anything left by an earlier run, so the mkdir below succeeds.
  QDir(socketFolder).removeRecursively();
  QVERIFY(QDir().mkdir(socketFolder));
  // 0x7777 lets group and others write and adds the sticky bit.
  QVERIFY(QFile::setPermissions(socketFolder, QFile::Permissions(0x7777)));
  QString error;
  const bool started = server.start(&error);
  // Removed before the assertions, so a failure leaves no writable folder behind in /tmp.
  QDir(socketFolder).removeRecursively();
  QVERIFY(!started);
  QVERIFY2(error.contains(socketFolder) && error.contains(QStringLiteral("não é de uso exclusivo")),
           qPrintable(error));
  // No data folder and no process: the refusal happens before the server is initialised or
  // launched.
  QVERIFY(!QFileInfo::exists(longFolder() + QStringLiteral("/data")));
  QVERIFY(serverProcesses(longFolder()).isEmpty());
}

void TestEmbeddedServer::firstStartPreparesTheDatabase() {
  EmbeddedServer server(folder());
  ConnectionSettings settings;
  QString error;
  // On the first run of this folder, prepareEmbeddedDatabase must start the server itself and fill
  // settings for connecting.
  QVERIFY2(prepareEmbeddedDatabase(server, &settings, &error), qPrintable(error));
  QVERIFY(server.startedHere());
  QVERIFY(server.answers());
  QCOMPARE(mode(folder()), 0700);
  QCOMPARE(count(settings, QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE nome = 'ADMIN'")), 1);
  QCOMPARE(count(settings, QStringLiteral("SELECT COUNT(*) FROM parametros")), 1);
  QCOMPARE(count(settings, QStringLiteral("SELECT MAX(versao) FROM versao_esquema")), SchemaInstaller::kSchemaVersion);
  // The first start must disable TCP and store table names in lower case, which is why the
  // upper-case USUARIOS below still resolves.
  QCOMPARE(count(settings, QStringLiteral("SELECT @@skip_networking")), 1);
  QCOMPARE(count(settings, QStringLiteral("SELECT @@lower_case_table_names")), 1);
  QVERIFY2(count(settings, QStringLiteral("SELECT COUNT(*) FROM USUARIOS")) == 1, "names resolve without case");
  // The socket account is the system's user, not the one $USER named.
  QCOMPARE(count(settings, QStringLiteral("SELECT COUNT(*) FROM mysql.global_priv WHERE user = '%1'")
                               .arg(systemUserName())),
           1);
  QCOMPARE(count(settings, QStringLiteral("SELECT COUNT(*) FROM mysql.global_priv WHERE user = 'velmora-ninguem'")),
           0);
  {
    QString error;
    // Writes the row that the later restart and sharing tests look for.
    QVERIFY2(settings.open(QStringLiteral("writer"), &error), qPrintable(error));
    QVERIFY(QSqlQuery(QSqlDatabase::database(QStringLiteral("writer")))
                .exec(QStringLiteral("INSERT INTO regiao (nome) VALUES ('NORTE')")));
  }
  // Removed only after the scope above has destroyed the query and handle.
  QSqlDatabase::removeDatabase(QStringLiteral("writer"));
  // Because this object started the server, its release stops it, as answers() and the process
  // list confirm.
  QVERIFY2(server.release(&error), qPrintable(error));
  QVERIFY(!server.answers());
  QVERIFY(serverProcesses(folder()).isEmpty());
}

void TestEmbeddedServer::foreignServerOnTheSocketIsRefused() {
  // A server of the same user but of other data sits where this folder's socket goes.
  const QString mine = dir_.filePath(QStringLiteral("mine"));
  // This server keeps folder()'s data but puts its socket where mine's default socket goes, so
  // mine finds a live server that is not its own.
  EmbeddedServer foreign(folder(), mine + QStringLiteral("/mariadb.sock"));
  QString error;
  QVERIFY2(foreign.start(&error), qPrintable(error));
  const ConnectionSettings foreignSettings = foreign.connectionSettings();
  // Write count before the refused start, used to prove it sends no writes to the other server.
  const int writesBefore = writesSoFar(foreignSettings);
  QVERIFY(writesBefore >= 0);

  EmbeddedServer server(mine);
  // Both must name the same socket for this refusal to be exercised at all.
  QCOMPARE(server.socketPath(), foreign.socketPath());
  QVERIFY(!server.start(&error));
  QVERIFY2(error.contains(QStringLiteral("não é o servidor deste usuário para a pasta")), qPrintable(error));
  QCOMPARE(writesSoFar(foreignSettings), writesBefore);
  QVERIFY(!QFileInfo::exists(mine + QStringLiteral("/data")));
  // Releasing an object whose start was refused still succeeds.
  QVERIFY2(server.release(&error), qPrintable(error));
  QVERIFY2(foreign.answers(), "a refused server is left alone");
  QVERIFY2(foreign.release(&error), qPrintable(error));
  QVERIFY(serverProcesses(folder()).isEmpty());
}

void TestEmbeddedServer::dataSurvivesARestart() {
  // Runs after firstStartPreparesTheDatabase released its server, so this prepare finds existing
  // data and starts the server again itself.
  EmbeddedServer server(folder());
  ConnectionSettings settings;
  QString error;
  QVERIFY2(prepareEmbeddedDatabase(server, &settings, &error), qPrintable(error));
  QVERIFY(server.startedHere());
  QCOMPARE(count(settings, QStringLiteral("SELECT COUNT(*) FROM regiao WHERE nome = 'NORTE'")), 1);
  // Preparing again does not add a second parameters row or first user.
  QCOMPARE(count(settings, QStringLiteral("SELECT COUNT(*) FROM usuarios")), 1);
  QCOMPARE(count(settings, QStringLiteral("SELECT COUNT(*) FROM parametros")), 1);
  QVERIFY2(server.release(&error), qPrintable(error));
}

void TestEmbeddedServer::twoUsersInOneProcessShareTheServer() {
  EmbeddedServer first(folder());
  // Two objects on one folder in one process; the second finds the first's server answering and
  // joins it instead of starting one.
  EmbeddedServer second(folder());
  ConnectionSettings settings;
  QString error;
  QVERIFY2(prepareEmbeddedDatabase(first, &settings, &error), qPrintable(error));
  QVERIFY(first.startedHere());
  QVERIFY2(prepareEmbeddedDatabase(second, &settings, &error), qPrintable(error));
  QVERIFY(!second.startedHere());
  // The starter ends first: the other one's server stays.
  QVERIFY2(first.release(&error), qPrintable(error));
  QVERIFY(second.answers());
  QCOMPARE(count(settings, QStringLiteral("SELECT COUNT(*) FROM regiao WHERE nome = 'NORTE'")), 1);
  QVERIFY2(second.release(&error), qPrintable(error));
  QVERIFY(!second.answers());
  // No pid file remains in the folder once the last user has released.
  QVERIFY(!QFileInfo::exists(folder() + QStringLiteral("/mariadb.pid")));
  QVERIFY(serverProcesses(folder()).isEmpty());
}

void TestEmbeddedServer::unwritableFolderIsReported() {
  // A folder below a plain file can never be created, whoever runs the test.
  QFile blocker(dir_.filePath(QStringLiteral("plain-file")));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The data folder would sit below a plain file, so start must report it as unwritable.
  EmbeddedServer server(blocker.fileName() + QStringLiteral("/velmora"));
  QString error;
  QVERIFY(!server.start(&error));
  QVERIFY2(error.contains(QStringLiteral("não pode ser gravada")), qPrintable(error));
}

void TestEmbeddedServer::missingMariaDbIsReported() {
  QTemporaryDir noPrograms;
  // Makes an empty folder the only place searched for the server programs; cleared right after
  // start, before any assertion can return, so it does not outlast this test.
  EmbeddedServer::setProgramFolders({noPrograms.path()});
  EmbeddedServer server(dir_.filePath(QStringLiteral("elsewhere")));
  QString error;
  const bool started = server.start(&error);
  EmbeddedServer::setProgramFolders({});
  QVERIFY(!started);
  QVERIFY2(error.startsWith(QStringLiteral("O MariaDB não está instalado neste computador")), qPrintable(error));
  // Missing programs are found before anything is written to the data folder.
  QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("elsewhere/data"))));
}

QTEST_GUILESS_MAIN(TestEmbeddedServer)
#include "tst_embeddedserver.moc"
