// A copy of the program reduced to its use of the embedded server, so that tests can run several copies
// at once and end each in every way the program can end:
//
//   velmora_servercopy <data folder> [--cut-after STEP]
//     Says "iniciando" once its signals are handled, starts or joins the server as the program does and
//     says "pronto iniciou" (it started the server) or "pronto usou" (it joined a running one), or
//     "erro: ..." and ends. Then it takes commands from standard input, one a line:
//       grava NOME   adds the region NOME and says "gravado" or "erro: ..."
//       sai          ends through exit(), past the normal end, as the toolkit does when its display is lost
//       fim          ends normally, as does the end of the input
//     SIGINT, SIGTERM and SIGHUP end it as they end the program. --cut-after kills the copy with SIGKILL
//     right after that step of a first installation (see SchemaInstaller::setStepHook).
//
//   velmora_servercopy --instalar-banco
//     The install command of the program, on the server of velmora.ini.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QTextStream>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "app/config.h"
#include "app/databasesetup.h"
#include "app/embeddedserver.h"
#include "app/installcommand.h"
#include "app/quitsignals.h"
#include "app/schemainstaller.h"

namespace {

const QString kConnection = QStringLiteral("copy");

QTextStream &out() {
  static QTextStream stream(stdout);
  return stream;
}

void say(const QString &line) { out() << line << Qt::endl; }

// Runs the commands of standard input until "fim" or its end.
class Commands : public QObject {
 public:
  Commands() : notifier_(STDIN_FILENO, QSocketNotifier::Read, this) {
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { readInput(); });
  }

 private:
  void readInput() {
    char bytes[4096];
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n <= 0) {
      notifier_.setEnabled(false);
      QCoreApplication::exit(0);
      return;
    }
    pending_.append(bytes, n);
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
      const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
      pending_.remove(0, end + 1);
      run(line);
    }
  }

  void run(const QString &line) {
    if (line == QLatin1String("fim")) {
      QCoreApplication::exit(0);
    } else if (line == QLatin1String("sai")) {
      std::exit(0);
    } else if (line.startsWith(QLatin1String("grava "))) {
      QString error;
      const bool ok = execBound(QSqlDatabase::database(kConnection), QStringLiteral("INSERT INTO regiao (nome) VALUES (?)"),
                                {line.mid(6)}, &error);
      say(ok ? QStringLiteral("gravado") : QStringLiteral("erro: ") + error);
    } else {
      say(QStringLiteral("erro: comando desconhecido: ") + line);
    }
  }

  QSocketNotifier notifier_;
  QByteArray pending_;
};

int useServer(const QString &folder, const QString &cutAfter) {
  if (!cutAfter.isEmpty())
    SchemaInstaller::setStepHook([cutAfter](const QString &step) {
      if (step == cutAfter) ::raise(SIGKILL);
    });
  QuitSignals::quitEventLoop();
  say(QStringLiteral("iniciando"));

  EmbeddedServer server(folder);
  // Test data is thrown away: no need to wait for the disk.
  server.setExtraArguments(
      {QStringLiteral("--innodb-flush-log-at-trx-commit=0"), QStringLiteral("--innodb-doublewrite=0")});
  ConnectionSettings settings;
  QString error;
  if (!prepareEmbeddedDatabase(server, &settings, &error) || !settings.open(kConnection, &error)) {
    say(QStringLiteral("erro: ") + error);
    return 1;
  }
  if (QuitSignals::received()) return 0;
  say(server.startedHere() ? QStringLiteral("pronto iniciou") : QStringLiteral("pronto usou"));
  Commands commands;
  QCoreApplication::exec();

  QSqlDatabase::database(kConnection, false).close();
  QSqlDatabase::removeDatabase(kConnection);
  if (!server.release(&error)) {
    say(QStringLiteral("erro: ") + error);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char *argv[]) {
  const bool install = argc == 2 && qstrcmp(argv[1], "--instalar-banco") == 0;
  if (!install) QuitSignals::install();  // first thing, as the program does
  QCoreApplication app(argc, argv);
  if (install) return installOnSharedServer(AppConfig::load());
  const QStringList args = app.arguments();
  if (args.size() == 2) return useServer(args[1], {});
  if (args.size() == 4 && args[2] == QLatin1String("--cut-after")) return useServer(args[1], args[3]);
  QTextStream(stderr) << "uso: velmora_servercopy <pasta> [--cut-after PASSO] | --instalar-banco" << Qt::endl;
  return 2;
}
