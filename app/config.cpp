/*
 * Reads velmora.ini into an AppConfig and works out the documents folders. load() takes the first
 * existing file of searchPaths(), the one beside the program before the one in the user's config
 * folder, and returns defaults with an empty iniPath when neither exists. documentsFolder() gives
 * precedence to a process-wide root from setDocumentsRoot(), then to the ini's [documentos] entry,
 * then to a folder under the user's documents.
 */
#include "app/config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

QStringList AppConfig::searchPaths() {
  QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  // An unset or empty XDG_CONFIG_HOME falls back to ~/.config.
  if (configHome.isEmpty()) configHome = QDir::homePath() + QStringLiteral("/.config");
  return {QCoreApplication::applicationDirPath() + QStringLiteral("/velmora.ini"),
          configHome + QStringLiteral("/velmora/velmora.ini")};
}

AppConfig AppConfig::load() {
  for (const QString &path : searchPaths())
    if (QFileInfo::exists(path)) return loadFrom(path);
  return {};
}

AppConfig AppConfig::loadFrom(const QString &path) {
  AppConfig c;
  c.iniPath = path;
  QSettings ini(path, QSettings::IniFormat);
  ini.beginGroup(QStringLiteral("database"));
  c.database.host = ini.value(QStringLiteral("host")).toString().trimmed();
  // Missing keys take defaults, port 3306 and database velmora. Host, socket and name are trimmed,
  // while user and password are kept exactly as written.
  c.database.port = ini.value(QStringLiteral("port"), 3306).toInt();
  c.database.socket = ini.value(QStringLiteral("socket")).toString().trimmed();
  c.database.database = ini.value(QStringLiteral("name"), QStringLiteral("velmora")).toString().trimmed();
  c.database.user = ini.value(QStringLiteral("user")).toString();
  c.database.password = ini.value(QStringLiteral("password")).toString();
  ini.endGroup();
  const QString locale = ini.value(QStringLiteral("locale/name")).toString().trimmed();
  // A blank locale name keeps the pt_BR default.
  if (!locale.isEmpty()) c.localeName = locale;
  return c;
}

namespace {
QString &documentsRoot() {
  // A function-local static: one root for the whole process, shared by every AppConfig.
  static QString root;
  return root;
}
}  // namespace

void AppConfig::setDocumentsRoot(const QString &root) { documentsRoot() = root; }

QString AppConfig::documentsFolder(const QString &key, const QString &defaultName) const {
  // With a root set the ini entry is ignored; root /r and defaultName Extratos give /r/Extratos.
  if (!documentsRoot().isEmpty()) return QDir(documentsRoot()).filePath(defaultName);
  if (!iniPath.isEmpty()) {
    // The file is opened again on each call instead of being kept from loadFrom().
    const QString named =
        QSettings(iniPath, QSettings::IniFormat).value(QStringLiteral("documentos/") + key).toString().trimmed();
    if (!named.isEmpty()) return named;
  }
  // A blank or missing entry falls through to Velmora/defaultName in the documents location.
  return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
      .filePath(QStringLiteral("Velmora/") + defaultName);
}
