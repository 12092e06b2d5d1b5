#pragma once

#include <QString>
#include <QStringList>

#include "data/connection.h"

// The installation's settings from velmora.ini, searched beside the program and then in
// $XDG_CONFIG_HOME/velmora (else ~/.config/velmora). Without a [database] host or socket the program
// uses its embedded server.
struct AppConfig {
  QString iniPath;  // the file that was read; empty when none was found
  ConnectionSettings database;
  QString localeName = QStringLiteral("pt_BR");

  bool usesEmbeddedServer() const { return database.host.isEmpty() && database.socket.isEmpty(); }

  // A folder of documents kept per client (a network folder the workstations share), named in
  // [documentos] `key`; without it, the folder `defaultName` under the user's documents.
  QString documentsFolder(const QString &key, const QString &defaultName) const;
  // The operators' commission statements: a folder holding one sub-folder per operator or administrator
  // ("HUMANA", "QUALICORP", ...), named in [documentos] extratos; without it, Extratos under the user's
  // documents.
  QString statementsFolder() const { return documentsFolder(QStringLiteral("extratos"), QStringLiteral("Extratos")); }

  // A folder that stands in for every documents folder, configured or not: each is then the folder of its
  // default name in it. The demo brokerage keeps its documents there, apart from the brokerage's own. Empty
  // (the start of every program): the folders as configured.
  static void setDocumentsRoot(const QString &root);

  static QStringList searchPaths();
  static AppConfig load();
  static AppConfig loadFrom(const QString &path);
};
