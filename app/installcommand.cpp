#include "app/installcommand.h"

#include <QTextStream>

#include <termios.h>
#include <unistd.h>

#include "app/databasesetup.h"
#include "app/schemainstaller.h"

namespace {

// One reader for all the answers: a second stream over standard input would miss what the first one
// had already read ahead from a pipe.
QString ask(QTextStream &in, QTextStream &out, const QString &prompt, bool hidden) {
  out << prompt << Qt::flush;
  termios saved{};
  const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (hidden && tty) {
    termios quiet = saved;
    quiet.c_lflag &= ~ECHO;
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  const QString answer = in.readLine();
  if (hidden && tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  // What the terminal did not echo ends its line here.
  if (hidden || !tty) out << Qt::endl;
  return answer;
}

}  // namespace

int installOnSharedServer(const AppConfig &config) {
  QTextStream in(stdin);
  QTextStream out(stdout);
  QTextStream err(stderr);
  if (config.usesEmbeddedServer()) {
    err << "Nenhum servidor configurado no velmora.ini ([database] host ou socket)." << Qt::endl;
    return 1;
  }
  const QString user = ask(in, out, QStringLiteral("Nome do primeiro usuário: "), false).trimmed();
  const QString password = ask(in, out, QStringLiteral("Senha do primeiro usuário (até 6 caracteres): "), true);
  QString error;
  // Answers the users table would refuse stop the command before anything is written.
  if (!SchemaInstaller::checkFirstUser(user, password, &error) ||
      !installSchema(config.database, user, password, &error)) {
    err << error << Qt::endl;
    return 1;
  }
  out << "Banco de dados " << config.database.database << " instalado." << Qt::endl;
  return 0;
}
