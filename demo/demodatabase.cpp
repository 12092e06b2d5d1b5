#include "demo/demodatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "app/databasesetup.h"
#include "app/frmbemvindo.h"
#include "app/record/progress.h"
#include "app/startup.h"
#include "data/session.h"

namespace Demo {

namespace {

const QString kConnection = QStringLiteral("velmora-demo");

// Runs `work` over a private connection to `settings`, closed and removed afterwards.
template <typename Work>
bool withConnection(const ConnectionSettings &settings, QString *error, Work work) {
  bool ok = false;
  {
    if (settings.open(kConnection, error)) ok = work(QSqlDatabase::database(kConnection, false));
    QSqlDatabase::database(kConnection, false).close();
  }
  QSqlDatabase::removeDatabase(kConnection);
  return ok;
}

bool dropDatabase(const ConnectionSettings &settings, QString *error) {
  // Never the brokerage's own books: only the database named as the demo's is dropped.
  if (settings.database != kDatabase) {
    *error = QStringLiteral("A demonstração só recria o banco %1.").arg(kDatabase);
    return false;
  }
  ConnectionSettings server = settings;
  server.database.clear();
  return withConnection(server, error, [&](QSqlDatabase db) {
    return execBound(db, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(kDatabase), {}, error);
  });
}

// Whether the database holds a finished demo, or rows of a build that was cut short.
enum class State { Finished, Empty, Unfinished };

bool stateOf(const ConnectionSettings &settings, State *state, QString *error) {
  return withConnection(settings, error, [&](QSqlDatabase db) {
    bool built = false;
    if (!isBuilt(db, &built, error)) return false;
    if (built) {
      *state = State::Finished;
      return true;
    }
    QSqlQuery q(db);
    if (!execBound(q, QStringLiteral("select exists (select 1 from fornecedores) or exists (select 1 from clientes)"),
                   {}, error))
      return false;
    *state = q.next() && q.value(0).toBool() ? State::Unfinished : State::Empty;
    return true;
  });
}

// The server's named lock that lets one preparation of the demo run at a time, held by a connection of
// its own until this object goes.
class BuildLock {
 public:
  ~BuildLock() {
    QSqlDatabase::database(kLockConnection, false).close();  // the server releases the lock with it
    QSqlDatabase::removeDatabase(kLockConnection);
  }
  bool take(const ConnectionSettings &settings, int waitSeconds, QString *error) {
    ConnectionSettings server = settings;
    server.database.clear();  // the demo's database may not exist yet, or be dropped meanwhile
    if (!server.open(kLockConnection, error)) return false;
    QSqlQuery q(QSqlDatabase::database(kLockConnection, false));
    if (!execBound(q, QStringLiteral("select get_lock(?, ?)"), {kBuildLock, waitSeconds}, error)) return false;
    if (q.next() && q.value(0).toInt() == 1) return true;
    *error = kBusy;
    return false;
  }

 private:
  inline static const QString kLockConnection = QStringLiteral("velmora-demo-lock");
};

}  // namespace

bool prepareDatabase(const ConnectionSettings &settings, bool recreate, const Progress &progress, Prepared *prepared,
                     QString *error, const Plan &plan, int waitSeconds) {
  QElapsedTimer clock;
  clock.start();
  *prepared = {};
  BuildLock lock;
  if (!lock.take(settings, waitSeconds, error)) return false;
  if (recreate && !dropDatabase(settings, error)) return false;
  if (!bringSchemaUpToDate(settings, error)) return false;
  State state = State::Empty;
  if (!stateOf(settings, &state, error)) return false;
  if (state == State::Finished) {
    prepared->milliseconds = clock.elapsed();
    return true;
  }
  if (state == State::Unfinished && (!dropDatabase(settings, error) || !bringSchemaUpToDate(settings, error)))
    return false;

  // The demo's rows carry the first user in their audit trail, as if ADMIN had typed them.
  const QString before = Session::instance().user();
  Session::instance().login(QStringLiteral("ADMIN"));
  Plan planned = plan;
  if (planned.statementsFolder.isEmpty()) planned.statementsFolder = statementsFolder();
  // statements of an earlier demo would be read as this one's
  QDir(planned.statementsFolder).removeRecursively();
  const bool ok =
      withConnection(settings, error, [&](QSqlDatabase db) { return build(db, planned, progress, error); });
  if (before.isEmpty())
    Session::instance().clear();
  else
    Session::instance().login(before);
  if (!ok) return false;
  prepared->built = true;
  prepared->milliseconds = clock.elapsed();
  return true;
}

ProgressWindow::ProgressWindow() = default;
ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::tell(const QString &step, int done, int total) {
  if (!dialog_) {
    dialog_ = std::make_unique<QDialog>();
    dialog_->setWindowTitle(QStringLiteral("Velmora") + kCaptionMark);
    // no way to cancel: a build cut short is thrown away at the next start anyway
    dialog_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog_->setMinimumWidth(420);
    text_ = new QLabel(dialog_.get());
    text_->setAlignment(Qt::AlignCenter);
    gauge_ = new QProgressBar(dialog_.get());
    auto *layout = new QVBoxLayout(dialog_.get());
    layout->addWidget(text_);
    layout->addWidget(gauge_);
    progress_ = std::make_unique<::Progress>(text_, gauge_);
    dialog_->show();
  }
  const QString text = QStringLiteral("Criando a corretora de demonstração…\n") + step;
  // a new step, or its count just known, starts the gauge again
  if (step != step_ || std::max(total, 0) != gauge_->maximum() || done < progress_->done()) {
    step_ = step;
    progress_->start(total, text);
  }
  while (progress_->done() < done) progress_->step();
}

QString documentsFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
      .filePath(QStringLiteral("Velmora/Demonstração"));
}

QString statementsFolder() { return QDir(documentsFolder()).filePath(QStringLiteral("Extratos")); }

AppConfig demoConfig(AppConfig config) {
  if (!config.usesEmbeddedServer()) config.database.database = kDatabase;
  return config;
}

void useDemoDatabase(Startup &startup, bool recreate, QTextStream &err) {
  const bool terminal = isatty(fileno(stderr));
  AppConfig::setDocumentsRoot(documentsFolder());
  TFrmBemVindo::setHint(kLoginHint);
  startup.useDatabase(
      kDatabase,
      [recreate, terminal, &err](const ConnectionSettings &settings, QString *error) {
        QString shown;
        ProgressWindow window;
        const bool windowed = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
        const Progress progress = [&](const QString &step, int done, int total) {
          if (windowed) window.tell(step, done, total);
          // On a terminal one line that counts up; elsewhere a line per step.
          if (terminal) {
            err << "\rDemonstração: " << step;
            if (total > 0) err << ' ' << done << '/' << total;
            err << "\x1b[K" << Qt::flush;
          } else if (step != shown) {
            err << "Demonstração: " << step << Qt::endl;
          }
          shown = step;
        };
        Prepared prepared;
        const bool ok = prepareDatabase(settings, recreate, progress, &prepared, error);
        if (terminal && !shown.isEmpty()) err << '\n';
        if (ok) {
          const QString seconds = QLocale(QLocale::Portuguese, QLocale::Brazil)
                                      .toString(prepared.milliseconds / 1000.0, 'f', 1);
          if (prepared.built) err << "Extratos das operadoras: " << statementsFolder() << Qt::endl;
          err << (prepared.built ? QStringLiteral("Demonstração criada em %1 s (banco %2).")
                                 : QStringLiteral("Demonstração aberta como estava (banco %2, %1 s); "
                                                  "--recriar a cria de novo."))
                     .arg(seconds, kDatabase)
              << Qt::endl;
        }
        return ok;
      },
      kCaptionMark);
}

}  // namespace Demo
