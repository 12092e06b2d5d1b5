#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "app/config.h"
#include "app/databasesetup.h"

class EmbeddedServer;
class TFrmPrincipal;

// Starts (or joins) the embedded server, kept in *server until its release, and points the data module
// at it: the connection of the program and of its commands when velmora.ini names no server. False with
// the message in *error.
bool useEmbeddedServer(std::unique_ptr<EmbeddedServer> *server, QString *error,
                       const QString &database = QString::fromLatin1(kEmbeddedDatabase));

// The start of the program, in its order: the program's locale, the connection (starting the embedded
// server when no shared server is configured), the date-format check, the main window, whose first
// showing logs the user in. `database` names another database of the embedded server (the demo's). Leaving the program closes the connection and releases the embedded server,
// which stops when no other copy of the program uses it.
class Startup {
 public:
  explicit Startup(AppConfig config);
  ~Startup();

  // What a database must go through before the program opens it, with the settings that reach it: the
  // demo brokerage is made there on first use. False with the message in *error, which ends the start.
  using Preparation = std::function<bool(const ConnectionSettings &settings, QString *error)>;
  // The program on another database than the brokerage's own books: `database` on the embedded server (a
  // configured server's database is named in the configuration), prepared by `prepare`, and the main
  // window's caption marked with `captionMark`.
  void useDatabase(const QString &database, Preparation prepare, const QString &captionMark);

  // Everything before the main window. False when the start ended with its message already shown.
  bool prepare();
  // prepare(), then the main window and the event loop; the program's exit code.
  int run();

  TFrmPrincipal *mainWindow() const { return mainWindow_.get(); }
  // Closes the connection and releases the embedded server: the last copy to end stops it.
  void finish();

  // A warning text when `iniPath` holds a database password and people other than its owner may read
  // it; empty otherwise.
  static QString passwordFileWarning(const AppConfig &config);

 private:
  bool connectEmbedded();

  AppConfig config_;
  QString database_ = QString::fromLatin1(kEmbeddedDatabase);
  Preparation prepare_;
  std::unique_ptr<EmbeddedServer> server_;
  std::unique_ptr<TFrmPrincipal> mainWindow_;
};
