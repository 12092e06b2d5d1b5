#pragma once
// The program itself run by a test or a benchmark, without a display, on the test run's server: a
// configuration folder whose velmora/velmora.ini names the database, and the password in VELMORA_SENHA.
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>

#include "tests/support/testdatabase.h"

namespace VelmoraProgram {

// Writes <folder>/velmora/velmora.ini for the database on the test run's server.
inline bool writeConfig(const QString &folder, const QString &database) {
  if (!QDir().mkpath(QDir(folder).filePath(QStringLiteral("velmora")))) return false;
  const ConnectionSettings server = TestDatabase::serverSettings();
  QSettings ini(QDir(folder).filePath(QStringLiteral("velmora/velmora.ini")), QSettings::IniFormat);
  ini.setValue("database/socket", server.socket);
  ini.setValue("database/name", database);
  ini.setValue("database/user", server.user);
  ini.sync();
  return ini.status() == QSettings::NoError;
}

struct Result {
  int code = -1;  // -1: it crashed or did not end in time
  QString out;
  QString err;
};

// Runs `executable` with the arguments, the configuration of `configFolder` and the password given.
inline Result run(const QString &executable, const QString &configFolder, const QStringList &arguments,
                  const QString &password, int timeoutMs = 60000) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_CONFIG_HOME", configFolder);
  environment.insert("VELMORA_SENHA", password);
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  environment.remove("QT_QPA_PLATFORM");
  program.setProcessEnvironment(environment);
  program.start(executable, arguments);
  program.closeWriteChannel();
  Result result;
  if (!program.waitForFinished(timeoutMs)) {
    program.kill();
    program.waitForFinished();
    return result;
  }
  result.code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
  result.out = QString::fromUtf8(program.readAllStandardOutput());
  result.err = QString::fromUtf8(program.readAllStandardError());
  return result;
}

}  // namespace VelmoraProgram
