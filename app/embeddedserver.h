#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "app/connection.h"

// The private MariaDB server the program runs in the user's data folder when no shared server is
// configured, networking off.
//
// Private: its socket lives only in a folder of this user alone (mode 0700, checked before use), and a
// server found answering there is used only once it proves to be this user's server of this data
// folder; any other is refused and nothing is sent to it.
//
// Shared by the copies of the program on one folder: each copy that uses the server holds a shared
// lock on a file of the folder for as long as it lives (the kernel drops it however the copy ends), and
// the copy that ends while no other holds it stops the server. A server left by a copy that was killed
// has no holder: the next copy takes it over and stops it when that copy ends. Starting and ending take
// turns under a second lock, so no copy starts a server another is stopping.
class EmbeddedServer {
 public:
  explicit EmbeddedServer(const QString &folder, const QString &socketPath = {});
  // Ends this object's use of the server, as release() does.
  ~EmbeddedServer();
  EmbeddedServer(const EmbeddedServer &) = delete;
  EmbeddedServer &operator=(const EmbeddedServer &) = delete;

  // $XDG_DATA_HOME/velmora, else ~/.local/share/velmora.
  static QString defaultFolder();
  // Where the socket of `folder` lives: in the folder itself when the path fits a Unix socket, else in
  // a folder of this user's own under $XDG_RUNTIME_DIR, else under /tmp.
  static QString defaultSocketPath(const QString &folder);
  // Creates `path` with mode 0700 when missing. An existing one must be a real folder owned by this user
  // that no one else may write into; read or search rights of others are taken away. False with a
  // Portuguese message in *error otherwise.
  static bool makePrivateFolder(const QString &path, QString *error);

  // The folders searched for the server programs instead of PATH and the usual system folders (tests
  // use it to show what happens on a machine without MariaDB). Empty: the usual search.
  static void setProgramFolders(const QStringList &folders);

  // Server options added to the standard ones (tests use them to trade durability for speed).
  void setExtraArguments(const QStringList &arguments) { extraArguments_ = arguments; }

  // Makes the server answer and counts this object among its users until release(): uses the running
  // server of the folder (after making sure it is this user's own), or initialises and starts it.
  // `whenReady` runs once the server answers, while no other copy can start or stop it. False with a
  // Portuguese message in *error when MariaDB is missing, a folder is not private or cannot be written,
  // a foreign server holds the socket, or the server fails.
  bool start(QString *error, const std::function<bool(QString *error)> &whenReady = {});
  // Ends this object's use; when no other copy uses the server, stops it. False with the message when
  // the server could not be stopped.
  bool release(QString *error = nullptr);
  // Ends this object's use without stopping the server, as a killed copy would; the next copy takes it
  // over. The test fixture keeps its server across the run's programs this way.
  void leaveRunning();
  // Stops the server running on the folder, whatever copies use it. True when no server is left running.
  bool stop(QString *error);

  bool answers() const;
  bool inUse() const { return usersLock_ >= 0; }
  bool startedHere() const { return startedHere_; }
  QString folder() const { return folder_; }
  QString socketPath() const { return socketPath_; }
  QString errorLogPath() const;
  // Settings for a connection through the socket as the operating-system user (socket authentication).
  ConnectionSettings connectionSettings(const QString &database = {}) const;

 private:
  // Own: this user's server of this folder. Refused: this user's server, which refuses its login.
  enum class Found { Nothing, Own, Foreign, Refused };

  QString dataPath() const;
  QString pidPath() const;
  QString tmpPath() const;  // its own temporary folder: servers sharing /tmp clean up each other's files
  QString lockPath(const char *name) const;
  qint64 runningPid() const;
  bool isOwnServerProcess(qint64 pid) const;
  // Who answers on the socket; for this user's server, *serverPid is its process and *refusal the
  // server's text when it refuses the login.
  Found serverOnSocket(qint64 *serverPid = nullptr, QString *refusal = nullptr) const;
  // The message for a server found on the socket that cannot be used; empty for Nothing and Own.
  QString unusableMessage(Found found, const QString &refusal) const;
  bool ensureRunning(const QString &server, const QString &installDb, QString *error);
  bool initialise(const QString &installDb, QString *error);
  bool waitUntilAnswering(qint64 pid, int seconds, QString *error);
  QString errorLogTail() const;
  QString unwritableMessage() const;

  QString folder_;
  QString socketPath_;
  QStringList extraArguments_;
  int usersLock_ = -1;
  bool startedHere_ = false;
};
