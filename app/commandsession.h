#pragma once

#include <QString>
#include <QTextStream>
#include <memory>

#include "app/config.h"

class EmbeddedServer;

// The database and the user of a command-line command that writes: the program's connection opened as
// the windows open it (the shared server of velmora.ini, else the embedded default), and the user checked
// as the login checks it, so that the command's audit rows carry that user. Ending the session closes
// the connection and releases the embedded server, which stops when no other copy of the program uses it.
class CommandSession {
 public:
  explicit CommandSession(AppConfig config);
  ~CommandSession();
  CommandSession(const CommandSession &) = delete;
  CommandSession &operator=(const CommandSession &) = delete;

  // The program's locale and connection. False with the message in *error.
  bool open(QString *error);
  // Checks the user's password as the login window does (both taken in capitals) and logs the user in.
  // False with "Acesso não permitido" (or the server's message) in *error.
  bool login(const QString &user, const QString &password, QString *error);
  // Whether the logged-in user may use the menu entry of that path ("Movimentação > Baixar Extrato de
  // Comissões"), decided as its gate decides. False with "Acesso não permitido" (or the server's
  // message) in *error.
  bool allows(const QString &menuEntry, QString *error);
  // open(), login() with the password of commandPassword(), and allows() for the menu entry of the
  // command's screen, as every command that writes starts, before it writes anything; false after
  // printing the message on `err`.
  bool start(const QString &user, QTextStream &err, const QString &menuEntry);

 private:
  AppConfig config_;
  std::unique_ptr<EmbeddedServer> server_;
};

// The password of a command's user: VELMORA_SENHA when set, else asked on the terminal without echo
// (the question on standard error, so standard output keeps only the command's outcome).
QString commandPassword();
