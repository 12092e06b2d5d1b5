#pragma once
// Copies of the program run as processes of their own (velmora_servercopy, built beside the tests) on
// one data folder, and the look at which servers run on it.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <csignal>

// One copy, driven through its standard input and read line by line from its standard output.
class ServerCopy {
 public:
  // `launcher`, when given, runs the copy (a command and its options, the copy's path and arguments
  // after them); `program` is the copy's path, beside the tests unless given.
  explicit ServerCopy(const QString &folder, const QStringList &options = {},
                      const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                      const QStringList &launcher = {}, const QString &program = {}) {
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList copy =
        QStringList{program.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/velmora_servercopy")
                                      : program,
                    folder} +
        options;
    if (launcher.isEmpty())
      process_.start(copy.first(), copy.mid(1));
    else
      process_.start(launcher.first(), launcher.mid(1) + copy);
  }
  ~ServerCopy() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }

  // The next line the copy says, or "(nada)" when it says none within `seconds`.
  QString nextLine(int seconds = 60) {
    QElapsedTimer clock;
    clock.start();
    while (!process_.canReadLine()) {
      const int left = seconds * 1000 - int(clock.elapsed());
      if (left <= 0 || !process_.waitForReadyRead(left)) {
        if (process_.canReadLine()) break;
        return QStringLiteral("(nada)");
      }
    }
    return QString::fromUtf8(process_.readLine()).trimmed();
  }
  // Sends one command and returns the copy's answer.
  QString ask(const QString &command) {
    send(command);
    return nextLine();
  }
  void send(const QString &command) {
    process_.write(command.toUtf8() + '\n');
    process_.waitForBytesWritten();
  }
  void signal(int number) { ::kill(pid_t(process_.processId()), number); }
  // True when the copy ended within `seconds`.
  bool ends(int seconds = 60) { return process_.waitForFinished(seconds * 1000); }
  QProcess &process() { return process_; }

 private:
  QProcess process_;
};

// The mariadbd processes whose data is `folder`'s (pgrep -f on the data path).
inline QList<qint64> serverProcesses(const QString &folder) {
  const QByteArray datadir = "--datadir=" + QFile::encodeName(QDir(folder).canonicalPath()) + "/data";
  QList<qint64> found;
  for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains(datadir)) found << pid;
  }
  return found;
}
