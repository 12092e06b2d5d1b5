/*
 * Opens the connection a writing command uses, logs its user in and checks the gate of the
 * command's menu entry, in that order through start(). open() applies the locale and warns about
 * the password file. It then either takes up the embedded server, kept in server_, or installs the
 * configured settings before opening the default connection. login() compares the upper-cased name
 * and password with the stored user, and allows() folds the gate's two refusals into one message.
 * The destructor clears the connect hook, disconnects, clears the session and releases the
 * embedded server.
 */
#include "app/commandsession.h"

#include <QTextStream>
#include <QtGlobal>

#include "app/embeddedserver.h"
#include "app/mainmenu.h"
#include "app/programlocale.h"
#include "app/startup.h"
#include "app/tdm.h"
#include "app/terminal.h"
#include "data/connection.h"
#include "data/session.h"
#include "data/userlogin.h"

CommandSession::CommandSession(AppConfig config) : config_(std::move(config)) {}

CommandSession::~CommandSession() {
  dm().setBeforeConnect({});
  dm().disconnect();
  Session::instance().clear();
  if (server_) {
    QString error;
    // A failed release can only be printed, since the destructor has nobody to return it to.
    if (!server_->release(&error)) QTextStream(stderr) << "Velmora: " << error << Qt::endl;
  }
}

bool CommandSession::open(QString *error) {
  silenceDriverWarnings();
  ProgramLocale::apply(config_.localeName);
  const QString warning = Startup::passwordFileWarning(config_);
  if (!warning.isEmpty()) QTextStream(stderr) << "Velmora: " << warning << Qt::endl;
  if (config_.usesEmbeddedServer()) {
    if (!useEmbeddedServer(&server_, error)) return false;
  } else {
    dm().setSettings(config_.database);
    dm().setBeforeConnect({});
  }
  // the data module's own connect would also print the failure; the command prints it once
  return dm().settings().open(QLatin1String(QSqlDatabase::defaultConnection), error);
}

bool CommandSession::login(const QString &user, const QString &password, QString *error) {
  // the login window takes both in capitals, whatever was typed
  const QString name = user.toUpper();
  UserLogin::StoredUser stored;
  if (!UserLogin::find(dm().database(), name, &stored, error)) return false;
  // Both sides are upper-cased first, so "admin" with password "admin" matches a stored ADMIN /
  // ADMIN.
  if (!UserLogin::accepts(stored, password.toUpper())) {
    *error = QStringLiteral("Acesso não permitido");
    return false;
  }
  // The session keeps the upper-cased name, which the audit rows and the gate check later read.
  Session::instance().login(name);
  return true;
}

bool CommandSession::allows(const QString &menuEntry, QString *error) {
  QString failure;
  switch (decideMenuEntry(menuEntry, Session::instance().user(), &failure)) {
    case AccessGate::Decision::Allowed:
      return true;
    case AccessGate::Decision::Failed:
      *error = failure;
      return false;
    case AccessGate::Decision::Refused:
    // A command has no silent refusal: both kinds end with the same message.
    case AccessGate::Decision::RefusedSilently:
      break;
  }
  *error = QStringLiteral("Acesso não permitido");
  return false;
}

bool CommandSession::start(const QString &user, QTextStream &err, const QString &menuEntry) {
  QString error;
  // The && chain stops at the first failing step. The password is asked only once the connection
  // is open, the gate is checked only for a logged-in user, and error holds only the failing
  // step's message.
  if (open(&error) && login(user, commandPassword(), &error) && allows(menuEntry, &error)) return true;
  err << error << Qt::endl;
  return false;
}

QString commandPassword() {
  // A variable set to an empty string still counts as set and gives an empty password without
  // asking.
  if (qEnvironmentVariableIsSet("VELMORA_SENHA")) return qEnvironmentVariable("VELMORA_SENHA");
  QTextStream in(stdin);
  QTextStream err(stderr);
  return Terminal::ask(in, err, QStringLiteral("Senha: "), true);
}
