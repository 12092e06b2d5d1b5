#include "app/databasesetup.h"

#include <QSqlDatabase>

#include "app/embeddedserver.h"
#include "app/schemainstaller.h"

namespace {

const QString kSetupConnection = QStringLiteral("velmora-setup");

// Runs `work` over a private connection that is closed and removed afterwards.
template <typename Work>
bool withConnection(const ConnectionSettings &settings, QString *error, Work work) {
  bool ok = false;
  {
    if (settings.open(kSetupConnection, error)) ok = work(QSqlDatabase::database(kSetupConnection, false));
    QSqlDatabase::database(kSetupConnection, false).close();
  }
  QSqlDatabase::removeDatabase(kSetupConnection);
  return ok;
}

bool ensureSchema(const ConnectionSettings &settings, bool alwaysApply, const QString &user, const QString &password,
                  QString *error) {
  ConnectionSettings server = settings;
  server.database.clear();
  const bool created = withConnection(
      server, error, [&](QSqlDatabase db) { return SchemaInstaller::createDatabase(db, settings.database, error); });
  if (!created) return false;
  return withConnection(settings, error, [&](QSqlDatabase db) {
    SchemaInstaller installer(db);
    // A database whose installation was cut short lacks the completion mark and is completed here; one
    // installed by an earlier version of the program gets the scripts again (they change nothing that is
    // there, and add what is new). Neither adds a first user to a table that has users.
    if (!alwaysApply && installer.isCurrent()) return true;
    return installer.install(user, password, error);
  });
}

}  // namespace

bool prepareEmbeddedDatabase(EmbeddedServer &server, ConnectionSettings *settings, QString *error,
                             const QString &database) {
  *settings = server.connectionSettings(database);
  // While no other copy can start or stop the server: two first starts at once install once.
  return server.start(error, [&](QString *why) { return bringSchemaUpToDate(*settings, why); });
}

bool bringSchemaUpToDate(const ConnectionSettings &settings, QString *error) {
  return ensureSchema(settings, false, QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), error);
}

bool installSchema(const ConnectionSettings &settings, const QString &firstUser, const QString &password,
                   QString *error) {
  return ensureSchema(settings, true, firstUser, password, error);
}
