/*
 * Gives each test program a freshly built database on the run's private server, reached through
 * the socket in VELMORA_TEST_SOCKET. openFresh first connects without a database, drops and
 * recreates the target, then reopens the default connection on it and applies the schema. A
 * startup hook loads Portuguese toolkit translations before any test code runs.
 */
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "app/embeddedserver.h"
#include "app/programlocale.h"
#include "app/schemainstaller.h"

namespace {

// The tests see the toolkit's dialogs as the program shows them: in Portuguese.
void speakPortuguese() { ProgramLocale::loadToolkitTranslations(QLocale(QStringLiteral("pt_BR"))); }
Q_COREAPP_STARTUP_FUNCTION(speakPortuguese)

}  // namespace

ConnectionSettings TestDatabase::serverSettings() {
  const QString socket = qEnvironmentVariable("VELMORA_TEST_SOCKET");
  // The server object is used only to read its connection settings for that socket.
  return EmbeddedServer(QStringLiteral("/nonexistent"), socket).connectionSettings();
}

bool TestDatabase::openFresh(const QString &name, QString *error) {
  QString db = name;
  // A test binary at /build/tst_orders gets the database "t_tst_orders".
  if (db.isEmpty()) db = QStringLiteral("t_") + QFileInfo(QCoreApplication::applicationFilePath()).baseName();
  if (qEnvironmentVariable("VELMORA_TEST_SOCKET").isEmpty()) {
    *error = QStringLiteral("VELMORA_TEST_SOCKET não definido: rode o teste pelo ctest.");
    return false;
  }
  ConnectionSettings settings = serverSettings();
  // This first connection has no database, so the drop and create work at server level.
  if (!settings.open(QLatin1String(QSqlDatabase::defaultConnection), error)) return false;
  {
    QSqlQuery q;
    if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db))) {
      *error = q.lastError().databaseText();
      return false;
    }
  }
  if (!SchemaInstaller::createDatabase(QSqlDatabase::database(), db, error)) return false;
  settings.database = db;
  // Reopening under the same connection name moves the default connection onto the new database,
  // where the schema is applied.
  if (!settings.open(QLatin1String(QSqlDatabase::defaultConnection), error)) return false;
  return SchemaInstaller(QSqlDatabase::database()).apply(error);
}
