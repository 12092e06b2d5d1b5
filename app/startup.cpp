/*
 * Runs the start in order. run() calls prepare(), which applies the locale, warns about a readable
 * password file, points the data module at the embedded or configured server, runs the optional
 * preparation, connects and checks the date format; run() then shows the main window and enters
 * the event loop. Every exit, including the destructor, goes through finish(), which tears down
 * the window, the reconnect step, the connection and the embedded server. useDatabase() must come
 * before run() to take effect.
 */
#include "app/startup.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "app/databasesetup.h"
#include "app/embeddedserver.h"
#include "app/frmprincipal.h"
#include "app/messages.h"
#include "app/programlocale.h"
#include "app/quitsignals.h"
#include "app/tdm.h"
#include "common/routines.h"

namespace {

QTextStream &err() {
  static QTextStream stream(stderr);
  return stream;
}

}  // namespace

Startup::Startup(AppConfig config) : config_(std::move(config)) {}

// run() already calls finish(); a second call finds the window and server reset and only
// disconnects again.
Startup::~Startup() { finish(); }

void Startup::useDatabase(const QString &database, Preparation prepare, const QString &captionMark) {
  database_ = database;
  prepare_ = std::move(prepare);
  TFrmPrincipal::setCaptionMark(captionMark);
}

QString Startup::passwordFileWarning(const AppConfig &config) {
  if (config.iniPath.isEmpty() || config.database.password.isEmpty()) return {};
  const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther;
  // With no group or other read bit set, no warning is given: mode 600 passes, while 640 or 644
  // warns.
  if (!(QFile::permissions(config.iniPath) & others)) return {};
  return QStringLiteral(
             "O arquivo %1 guarda a senha do banco de dados e pode ser lido por outros usuários "
             "desta máquina. Deixe-o legível só pelo dono (chmod 600 %1).")
      .arg(QFileInfo(config.iniPath).absoluteFilePath());
}

bool useEmbeddedServer(std::unique_ptr<EmbeddedServer> *server, QString *error, const QString &database) {
  *server = std::make_unique<EmbeddedServer>(EmbeddedServer::defaultFolder());
  ConnectionSettings settings;
  if (!prepareEmbeddedDatabase(**server, &settings, error, database)) return false;
  dm().setSettings(settings);
  // "Conectar BD" brings the private server back up if it went down meanwhile.
  EmbeddedServer *running = server->get();
  // The lambda holds a raw pointer; finish() clears this step before it releases and resets the
  // server.
  dm().setBeforeConnect([running](QString *why) { return running->start(why); });
  return true;
}

bool Startup::connectEmbedded() {
  QString error;
  if (useEmbeddedServer(&server_, &error, database_)) return true;
  err() << "Velmora: " << error << Qt::endl;
  Messages::error(error, QStringLiteral("Atenção! Sistema Fora do Ar"));
  return false;
}

bool Startup::prepare() {
  const QLocale locale = ProgramLocale::apply(config_.localeName);

  const QString warning = passwordFileWarning(config_);
  if (!warning.isEmpty()) {
    err() << "Velmora: " << warning << Qt::endl;
    Messages::warning(warning);
  }

  if (config_.usesEmbeddedServer()) {
    if (!connectEmbedded()) return false;
  } else {
    // A configured server needs no start step, and clearing it drops one left by an earlier
    // embedded start.
    dm().setSettings(config_.database);
    dm().setBeforeConnect({});
  }
  if (prepare_) {
    QString error;
    if (!prepare_(dm().settings(), &error)) {
      err() << "Velmora: " << error << Qt::endl;
      Messages::error(error, QStringLiteral("Atenção! Sistema Fora do Ar"));
      return false;
    }
  }
  // The connection opens only after the preparation, so a database the preparation creates exists
  // by then.
  if (!dm().connect()) {
    Tdm::showOutOfService();
    return false;
  }

  if (!Routines::dateFormatIsValid(locale)) {
    Messages::error(QStringLiteral("Configuração da Data do Windows, Inválida"));
    return false;
  }
  return true;
}

int Startup::run() {
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  // A signal during the start ends the program once the start is over, through finish() like any end.
  QuitSignals::quitEventLoop();
  if (!prepare()) {
    finish();
    return 1;
  }
  // A quit signal received during prepare() ends with code 0 before any window appears.
  if (QuitSignals::received()) {
    finish();
    return 0;
  }
  mainWindow_ = std::make_unique<TFrmPrincipal>();
  mainWindow_->show();
  const int code = QApplication::exec();
  finish();
  return code;
}

void Startup::finish() {
  mainWindow_.reset();
  dm().setBeforeConnect({});
  dm().disconnect();
  if (server_) {
    QString error;
    // The last copy to end stops the server, whichever copy started it.
    if (!server_->release(&error)) err() << "Velmora: " << error << Qt::endl;
    server_.reset();
  }
}
