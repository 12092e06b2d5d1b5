/*
 * Installs the schema on the configured shared server from the terminal, asking for the first
 * user's name and password, and returns 0 or the failure code with its message on standard error.
 */
#include "app/installcommand.h"

#include <QTextStream>

#include "app/commandline.h"
#include "app/databasesetup.h"
#include "app/schemainstaller.h"
#include "app/terminal.h"

using Terminal::ask;

int installOnSharedServer(const AppConfig &config) {
  QTextStream in(stdin);
  QTextStream out(stdout);
  QTextStream err(stderr);
  // Without a host or socket there is no server to install on, so nothing is asked.
  if (config.usesEmbeddedServer())
    return CommandLine::failure(
        err, QStringLiteral("Nenhum servidor configurado no velmora.ini ([database] host ou socket)."));
  const QString user = ask(in, out, QStringLiteral("Nome do primeiro usuário: "), false).trimmed();
  // The last argument hides the typed password.
  const QString password = ask(in, out, QStringLiteral("Senha do primeiro usuário (até 6 caracteres): "), true);
  QString error;
  // Answers the users table would refuse stop the command before anything is written.
  if (!SchemaInstaller::checkFirstUser(user, password, &error) ||
      !installSchema(config.database, user, password, &error))
    return CommandLine::failure(err, error);
  out << "Banco de dados " << config.database.database << " instalado." << Qt::endl;
  return 0;
}
