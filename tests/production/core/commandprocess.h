#pragma once
// The program itself run as a command-line command, as a person or a scheduler runs it: its velmora.ini
// in a configuration folder of the test's own, pointing at a database of the test run's server.
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>

#include "tests/support/testdatabase.h"

namespace CommandProcess {

// Writes `folder`/velmora/velmora.ini for the database `name` on the test run's server.
inline bool writeConfig(const QString &folder, const QString &name) {
  if (!QDir().mkpath(folder + QStringLiteral("/velmora"))) return false;
  const ConnectionSettings server = TestDatabase::serverSettings();
  QSettings ini(folder + QStringLiteral("/velmora/velmora.ini"), QSettings::IniFormat);
  ini.setValue("database/socket", server.socket);
  ini.setValue("database/name", name);
  ini.setValue("database/user", server.user);
  ini.sync();
  return ini.status() == QSettings::NoError;
}

struct Result {
  int code = -1;  // -1: it did not end by itself in time
  QString out;
  QString err;
};

// The environment of a command run by a test: the configuration of `configFolder`, the password in
// VELMORA_SENHA, no display.
inline QProcessEnvironment environment(const QString &configFolder, const QString &password) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_CONFIG_HOME", configFolder);
  environment.insert("VELMORA_SENHA", password);
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  environment.remove("QT_QPA_PLATFORM");
  return environment;
}

// Runs `program` with the arguments in `environment`, with nothing on standard input; a program that has
// not ended after `timeoutMs` is killed and gives code -1.
inline Result run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                  int timeoutMs) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  process.closeWriteChannel();
  Result result;
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    return result;
  }
  result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = QString::fromUtf8(process.readAllStandardOutput());
  result.err = QString::fromUtf8(process.readAllStandardError());
  return result;
}

// Runs `program` with the arguments, the configuration of `configFolder` and the password in VELMORA_SENHA,
// without a display and with nothing on standard input.
inline Result run(const QString &program, const QStringList &arguments, const QString &configFolder,
                  const QString &password, int timeoutMs = 60000) {
  return run(program, arguments, environment(configFolder, password), timeoutMs);
}

}  // namespace CommandProcess
