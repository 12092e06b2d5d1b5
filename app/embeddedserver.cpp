#include "app/embeddedserver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kSocketPathLimit = 107;
constexpr int kStartLockSeconds = 120;
constexpr int kEndLockSeconds = 300;

QStringList &programFolders() {
  static QStringList folders;
  return folders;
}

QString findProgram(const QStringList &names) {
  const QStringList extra{QStringLiteral("/usr/sbin"), QStringLiteral("/usr/libexec"),
                          QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/local/bin")};
  for (const QString &name : names) {
    if (!programFolders().isEmpty()) {
      const QString path = QStandardPaths::findExecutable(name, programFolders());
      if (!path.isEmpty()) return path;
      continue;
    }
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) path = QStandardPaths::findExecutable(name, extra);
    if (!path.isEmpty()) return path;
  }
  return {};
}

// The account the program runs as, from the system and not from $USER, which may be unset or say anything.
QString osUserName() {
  if (const passwd *pw = getpwuid(geteuid())) return QString::fromLocal8Bit(pw->pw_name);
  return {};
}

bool fitsASocket(const QString &path) { return QFile::encodeName(path).size() <= kSocketPathLimit; }

// The path with every link of its existing part resolved, so that one folder has one name whichever
// way it is reached; the part not made yet is kept as written.
QString resolvedPath(const QString &path) {
  const QString clean = QDir::cleanPath(QDir(path).absolutePath());
  QString head = clean;
  QString tail;
  while (!head.isEmpty()) {
    const QString canonical = QFileInfo(head).canonicalFilePath();
    if (!canonical.isEmpty()) return QDir::cleanPath(canonical + tail);
    const qsizetype slash = head.lastIndexOf(u'/');
    if (slash <= 0) break;
    tail = head.mid(slash) + tail;
    head = head.left(slash);
  }
  return clean;
}

bool isPrivateFolder(const QString &path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

QStringList processArguments(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList arguments;
  for (const QByteArray &piece : f.readAll().split('\0')) arguments << QString::fromLocal8Bit(piece);
  return arguments;
}

// A lock file of the data folder, held through flock: the kernel drops it when the process ends,
// however it ends. Opened close-on-exec, so the server started meanwhile never inherits it.
class FolderLock {
 public:
  explicit FolderLock(const QString &path)
      : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {}
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock &) = delete;
  FolderLock &operator=(const FolderLock &) = delete;

  // Waits up to `seconds` for the lock of kind `operation` (LOCK_SH or LOCK_EX).
  bool lock(int operation, int seconds) {
    if (fd_ < 0) return false;
    QElapsedTimer clock;
    clock.start();
    while (::flock(fd_, operation | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || clock.elapsed() > seconds * 1000) return false;
      QThread::msleep(50);
    }
    return true;
  }
  // Hands the open, locked file over to the caller.
  int take() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The servers this process uses, released at exit() as well: a toolkit that loses its display ends the
// program that way, past the normal end of the event loop.
QList<EmbeddedServer *> &serversInUse() {
  static QList<EmbeddedServer *> servers;
  return servers;
}

void releaseAtExit() {
  const QList<EmbeddedServer *> servers = serversInUse();
  for (EmbeddedServer *server : servers) server->release();
}

void countInUse(EmbeddedServer *server) {
  static const bool registered = [] {
    serversInUse();  // made before the handler is registered, so still there when it runs
    return std::atexit(releaseAtExit) == 0;
  }();
  Q_UNUSED(registered);
  serversInUse().append(server);
}

}  // namespace

EmbeddedServer::EmbeddedServer(const QString &folder, const QString &socketPath)
    : folder_(resolvedPath(folder)), socketPath_(socketPath.isEmpty() ? defaultSocketPath(folder_) : socketPath) {}

EmbeddedServer::~EmbeddedServer() { release(); }

void EmbeddedServer::setProgramFolders(const QStringList &folders) { programFolders() = folders; }

QString EmbeddedServer::defaultFolder() {
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
  return base + QStringLiteral("/velmora");
}

QString EmbeddedServer::defaultSocketPath(const QString &folder) {
  const QString resolved = resolvedPath(folder);
  const QString own = resolved + QStringLiteral("/mariadb.sock");
  if (fitsASocket(own)) return own;
  // One name per data folder, so every copy on the folder finds the same socket.
  const QString hash =
      QString::fromLatin1(QCryptographicHash::hash(resolved.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && isPrivateFolder(runtime)) {
    const QString path = runtime + QStringLiteral("/velmora-%1/mariadb.sock").arg(hash);
    if (fitsASocket(path)) return path;
  }
  // A name others can foresee: start() uses it only as a folder of this user alone.
  return QStringLiteral("/tmp/velmora-%1-%2/mariadb.sock").arg(geteuid()).arg(hash);
}

bool EmbeddedServer::makePrivateFolder(const QString &path, QString *error) {
  const QByteArray name = QFile::encodeName(path);
  if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
    *error = QStringLiteral("A pasta %1 não pode ser criada: %2.\nVerifique as permissões da pasta.")
                 .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  struct stat st {};
  // lstat: a link planted in a shared folder must not lead the socket elsewhere.
  if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    *error = QStringLiteral(
                 "A pasta %1 não é de uso exclusivo deste usuário (pertence a outro usuário, é um link ou "
                 "outros usuários podem gravar nela).\nPor segurança, o banco de dados não é usado por ela. "
                 "Deixe-a só sua (chmod 700) ou remova-a.")
                 .arg(path);
    return false;
  }
  // No one else could write into it, so nothing of others is inside: closing it to them is safe.
  if ((st.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0) {
    *error = QStringLiteral("As permissões da pasta %1 não puderam ser restringidas ao usuário: %2.")
                 .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  return true;
}

QString EmbeddedServer::unwritableMessage() const {
  return QStringLiteral("A pasta de dados %1 não pode ser gravada.\nVerifique as permissões da pasta.").arg(folder_);
}

QString EmbeddedServer::dataPath() const { return folder_ + QStringLiteral("/data"); }
QString EmbeddedServer::pidPath() const { return folder_ + QStringLiteral("/mariadb.pid"); }
QString EmbeddedServer::tmpPath() const { return folder_ + QStringLiteral("/tmp"); }
QString EmbeddedServer::errorLogPath() const { return folder_ + QStringLiteral("/mariadb.err"); }
QString EmbeddedServer::lockPath(const char *name) const { return folder_ + u'/' + QLatin1String(name); }

ConnectionSettings EmbeddedServer::connectionSettings(const QString &database) const {
  ConnectionSettings s;
  s.socket = socketPath_;
  s.user = osUserName();
  s.database = database;
  return s;
}

bool EmbeddedServer::isOwnServerProcess(qint64 pid) const {
  if (pid <= 0) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  // A pid file left by a crash may name a process that is no server of this folder any more.
  return processArguments(pid).contains(QStringLiteral("--datadir=") + dataPath());
}

qint64 EmbeddedServer::runningPid() const {
  QFile f(pidPath());
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const qint64 pid = f.readAll().trimmed().toLongLong();
  return isOwnServerProcess(pid) ? pid : 0;
}

EmbeddedServer::Found EmbeddedServer::serverOnSocket(qint64 *serverPid, QString *refusal) const {
  const QByteArray path = QFile::encodeName(socketPath_);
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0 || !S_ISSOCK(st.st_mode)) return Found::Nothing;
  if (st.st_uid != geteuid()) return Found::Foreign;

  // Who listens: the kernel's word on the process at the other end, before a byte is sent to it.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= qsizetype(sizeof address.sun_path)) return Found::Nothing;
  std::memcpy(address.sun_path, path.constData(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Found::Nothing;
  if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
    ::close(fd);
    return Found::Nothing;  // a socket left by a server that is gone
  }
  ucred peer{};
  socklen_t size = sizeof peer;
  const bool sameUser = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
  ::close(fd);
  if (!sameUser) return Found::Foreign;
  if (serverPid) *serverPid = peer.pid;

  // This user's server; it must also be the one of this data folder.
  const QString name = QStringLiteral("velmora-own-") + QUuid::createUuid().toString(QUuid::Id128);
  QString datadir;
  bool loggedIn = false;
  {
    QSqlDatabase db = connectionSettings().configure(name);
    loggedIn = db.open();
    if (loggedIn) {
      QSqlQuery q(db);
      if (q.exec(QStringLiteral("SELECT @@datadir")) && q.next()) datadir = q.value(0).toString();
    } else if (refusal) {
      *refusal = serverText(db.lastError());
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  if (!loggedIn) return Found::Refused;
  return resolvedPath(datadir) == resolvedPath(dataPath()) ? Found::Own : Found::Foreign;
}

QString EmbeddedServer::unusableMessage(Found found, const QString &refusal) const {
  if (found == Found::Foreign)
    return QStringLiteral(
               "Outro servidor de banco de dados responde em %1 e não é o servidor deste usuário para a pasta "
               "%2.\nPor segurança, o programa não o usa e nada foi gravado nele.")
        .arg(socketPath_, folder_);
  if (found == Found::Refused)
    return QStringLiteral("O servidor de banco de dados da pasta %1 recusou a conexão deste usuário:\n%2")
        .arg(folder_, refusal);
  return {};
}

bool EmbeddedServer::answers() const {
  const QString name = QStringLiteral("velmora-probe-") + QUuid::createUuid().toString(QUuid::Id128);
  bool ok = false;
  {
    QSqlDatabase db = connectionSettings().configure(name);
    ok = db.open();
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return ok;
}

QString EmbeddedServer::errorLogTail() const {
  QFile f(errorLogPath());
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QStringList lines = QString::fromLocal8Bit(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  return lines.mid(qMax(0, lines.size() - 8)).join(u'\n');
}

bool EmbeddedServer::initialise(const QString &installDb, QString *error) {
  const QString account = osUserName();
  if (account.isEmpty()) {
    *error = QStringLiteral("A conta do usuário %1 deste computador não foi encontrada.").arg(geteuid());
    return false;
  }
  // Made aside and renamed once complete: a first start killed meanwhile leaves no half-made folder
  // that would pass for a ready one, only a leftover that the next start clears.
  const QDir folder(folder_);
  for (const QString &left : folder.entryList({QStringLiteral("data.init-*")}, QDir::Dirs | QDir::Hidden))
    QDir(folder.filePath(left)).removeRecursively();
  QTemporaryDir fresh(folder_ + QStringLiteral("/data.init-XXXXXX"));
  if (!fresh.isValid()) {
    *error = unwritableMessage();
    return false;
  }
  QStringList args{QStringLiteral("--no-defaults"),
                   QStringLiteral("--datadir=") + fresh.path(),
                   QStringLiteral("--auth-root-authentication-method=socket"),
                   QStringLiteral("--auth-root-socket-user=") + account,
                   QStringLiteral("--skip-test-db"),
                   QStringLiteral("--tmpdir=") + tmpPath()};
  if (geteuid() == 0) args << QStringLiteral("--user=root");
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(installDb, args);
  if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    *error = QStringLiteral("Não foi possível preparar a pasta do banco de dados %1:\n%2")
                 .arg(dataPath(), QString::fromLocal8Bit(p.readAll()).right(2000));
    return false;
  }
  if (!QDir().rename(fresh.path(), dataPath())) {
    *error = QStringLiteral("A pasta do banco de dados %1 não pôde ser criada.").arg(dataPath());
    return false;
  }
  fresh.setAutoRemove(false);
  return true;
}

bool EmbeddedServer::waitUntilAnswering(qint64 pid, int seconds, QString *error) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < seconds * 1000) {
    QString refusal;
    const Found found = serverOnSocket(nullptr, &refusal);
    if (found == Found::Own) return true;
    if (found != Found::Nothing) {
      *error = unusableMessage(found, refusal);
      return false;
    }
    if (pid > 0 && !isOwnServerProcess(pid)) {
      *error = QStringLiteral("O servidor de banco de dados não pôde ser iniciado.\n%1").arg(errorLogTail());
      return false;
    }
    QThread::msleep(150);
  }
  *error = QStringLiteral("O servidor de banco de dados da pasta %1 não respondeu em %2 segundos.\n%3")
               .arg(folder_)
               .arg(seconds)
               .arg(errorLogTail());
  return false;
}

bool EmbeddedServer::ensureRunning(const QString &server, const QString &installDb, QString *error) {
  QString refusal;
  const Found found = serverOnSocket(nullptr, &refusal);
  // Started by another copy, or left by one that was killed: used from now on.
  if (found == Found::Own) return true;
  if (found != Found::Nothing) {
    *error = unusableMessage(found, refusal);
    return false;
  }
  // A server of this folder that does not answer yet: the copy that started it ended meanwhile.
  if (const qint64 pid = runningPid()) return waitUntilAnswering(pid, 60, error);

  QDir().mkpath(tmpPath());
  if (!QFileInfo::exists(dataPath() + QStringLiteral("/mysql")) && !initialise(installDb, error)) return false;

  QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dataPath(),
                   QStringLiteral("--socket=") + socketPath_, QStringLiteral("--pid-file=") + pidPath(),
                   QStringLiteral("--log-error=") + errorLogPath(),
                   // A temporary folder of its own: servers sharing /tmp may clean up each other's files.
                   QStringLiteral("--tmpdir=") + tmpPath(), QStringLiteral("--skip-networking"),
                   QStringLiteral("--lower-case-table-names=1"), QStringLiteral("--character-set-server=utf8mb4"),
                   QStringLiteral("--collation-server=utf8mb4_general_ci")};
  if (geteuid() == 0) args << QStringLiteral("--user=root");
  args << extraArguments_;
  QFile::remove(pidPath());

  // Detached in a session of its own: the server belongs to no copy, and a terminal closed or a
  // Ctrl+C on the copy that started it does not reach it. The copies' lock files are close-on-exec.
  QProcess p;
  p.setProgram(server);
  p.setArguments(args);
  p.setStandardInputFile(QProcess::nullDevice());
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  qint64 pid = 0;
  if (!p.startDetached(&pid)) {
    *error = QStringLiteral("Não foi possível executar %1.").arg(server);
    return false;
  }
  if (!waitUntilAnswering(pid, 90, error)) {
    if (isOwnServerProcess(pid)) ::kill(static_cast<pid_t>(pid), SIGTERM);
    return false;
  }
  startedHere_ = true;
  return true;
}

bool EmbeddedServer::start(QString *error, const std::function<bool(QString *)> &whenReady) {
  QString scratch;
  if (!error) error = &scratch;
  startedHere_ = false;

  const QString server = findProgram({QStringLiteral("mariadbd"), QStringLiteral("mysqld")});
  const QString installDb = findProgram({QStringLiteral("mariadb-install-db"), QStringLiteral("mysql_install_db")});
  if (server.isEmpty() || installDb.isEmpty()) {
    *error = QStringLiteral(
        "O MariaDB não está instalado neste computador (programas mariadbd e "
        "mariadb-install-db não encontrados).\nInstale os pacotes mariadb-server e "
        "mariadb-client, ou configure um servidor compartilhado no velmora.ini.");
    return false;
  }
  // The parents as the user's other folders; the data folder and the socket's folder for this user alone.
  if (!QDir().mkpath(QFileInfo(folder_).absolutePath())) {
    *error = unwritableMessage();
    return false;
  }
  if (!makePrivateFolder(folder_, error)) return false;
  {
    QTemporaryFile probe(folder_ + QStringLiteral("/.write-test-XXXXXX"));
    if (!probe.open()) {
      *error = unwritableMessage();
      return false;
    }
  }
  const QString socketFolder = QFileInfo(socketPath_).absolutePath();
  if (socketFolder != folder_ && !makePrivateFolder(socketFolder, error)) return false;

  // Copies starting and ending take turns here, so only one server ever opens the files and none is
  // stopped while a copy is taking it up.
  FolderLock turn(lockPath("start.lock"));
  if (!turn.lock(LOCK_EX, kStartLockSeconds)) {
    *error = QStringLiteral(
                 "Outra cópia do programa está preparando o banco de dados da pasta %1.\n"
                 "Tente novamente em instantes.")
                 .arg(folder_);
    return false;
  }
  if (usersLock_ < 0) {
    // Only a copy that is ending holds this one exclusively, and it does so under the turn held here.
    FolderLock users(lockPath("users.lock"));
    if (!users.lock(LOCK_SH, 5)) {
      *error = QStringLiteral("O arquivo %1 não pode ser usado.").arg(lockPath("users.lock"));
      return false;
    }
    usersLock_ = users.take();
    countInUse(this);
  }
  return ensureRunning(server, installDb, error) && (!whenReady || whenReady(error));
}

bool EmbeddedServer::release(QString *error) {
  if (usersLock_ < 0) return true;
  serversInUse().removeAll(this);
  bool ok = true;
  FolderLock turn(lockPath("start.lock"));
  // With the turn held no copy is starting, so one that holds no share now takes none before the stop.
  // Without the turn (a start stuck far too long) the server is left to the copy that holds it.
  if (turn.lock(LOCK_EX, kEndLockSeconds) && ::flock(usersLock_, LOCK_EX | LOCK_NB) == 0) ok = stop(error);
  ::close(usersLock_);
  usersLock_ = -1;
  return ok;
}

void EmbeddedServer::leaveRunning() {
  if (usersLock_ < 0) return;
  serversInUse().removeAll(this);
  ::close(usersLock_);
  usersLock_ = -1;
}

bool EmbeddedServer::stop(QString *error) {
  startedHere_ = false;
  qint64 pid = runningPid();
  // Without its pid file, the server is found by the process at the other end of its socket.
  if (pid == 0 && serverOnSocket(&pid) != Found::Own) pid = 0;
  if (pid == 0) return true;
  const QStringList arguments = processArguments(pid);
  ::kill(static_cast<pid_t>(pid), SIGTERM);  // a clean shutdown: the server flushes and removes its pid file
  QElapsedTimer clock;
  clock.start();
  while (::kill(static_cast<pid_t>(pid), 0) == 0 && processArguments(pid) == arguments) {
    if (clock.elapsed() > 120000) {
      if (error) *error = QStringLiteral("O servidor de banco de dados (processo %1) não terminou.").arg(pid);
      return false;
    }
    QThread::msleep(100);
  }
  return true;
}
