#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

// Where and as whom the program reaches its MariaDB server. A socket path wins over host and port.
struct ConnectionSettings {
  QString host;
  int port = 3306;
  QString socket;
  QString database;
  QString user;
  QString password;

  // Adds (or replaces) the named Qt connection with these settings; does not open it.
  QSqlDatabase configure(const QString &connectionName = QLatin1String(QSqlDatabase::defaultConnection)) const;
  // Configures and opens; on failure fills *error with the server's text.
  bool open(const QString &connectionName, QString *error) const;
};

// The server's message of a failed statement, as the user should read it. Qt's MySQL driver decodes the
// message of a failed prepared statement as Latin-1; the server sends UTF-8, so such text is mended here.
QString serverText(const QSqlError &error);

// A text as a required text column of `width` characters takes it: never NULL, cut to the width
// without splitting a character in two.
QString columnText(const QString &text, int width);

// The program's connection (Qt's default connection) as it stands: never opened from here.
QSqlDatabase programDatabase();

// Runs one statement with its values bound in order; on failure fills *error (when given) with the
// server's text.
bool execBound(QSqlDatabase db, const QString &sql, const QVariantList &values, QString *error);
// The same on a query of the caller's, which then holds the result rows.
bool execBound(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error);

// Calls a stored procedure with its parameters bound in order ("CALL name(?, ?, ...)").
bool callProcedure(QSqlDatabase db, const QString &procedure, const QVariantList &values, QString *error);

// For a statement run many times: prepared once, then run with each row's values bound in order.
bool prepareBound(QSqlQuery &q, const QString &sql, QString *error);
bool execPrepared(QSqlQuery &q, const QVariantList &values, QString *error);
