#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>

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

// Opens a second connection named `connectionName` to the server and database of the open connection
// named `source`, set up as that one is. May be called from another thread, which then owns the new
// connection; remove it (QSqlDatabase::removeDatabase) there when done. False with the server's text.
bool openCopy(const QString &source, const QString &connectionName, QString *error);

// The server's message of a failed statement, as the user should read it. Qt's MySQL driver decodes the
// message of a failed prepared statement as Latin-1; the server sends UTF-8, so such text is mended here.
// A connection that went away gives one Portuguese message: kConnectionLost followed by the driver's text.
QString serverText(const QSqlError &error);

// The same for a message and error code taken from the client library itself (bulk inserts).
QString clientLibraryText(const QString &text, unsigned int code);

inline const QString kConnectionLost = QStringLiteral("A conexão com o banco de dados foi perdida: ");
// True for the message of a lost connection: a run stops there instead of failing every row after it.
bool isConnectionLost(const QString &message);
// Keeps the MySQL driver's own warnings off standard error; the commands without a window call it once.
void silenceDriverWarnings();
// True for the message of a transaction the server rolled back to be run again (a deadlock, a cluster
// certification conflict).
bool isRetryableConflict(const QString &message);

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

// A condition matching exactly the rows whose integer `column` (the program's own name) is one of
// `codes`: runs of three or more consecutive codes as ranges, the rest in one list, so that a batch of
// neighbouring rows costs the server one range instead of a value each. The codes' values are appended
// to *values in the placeholders' order; no codes gives a condition no row meets.
QString codesCondition(const QString &column, QList<int> codes, QVariantList *values);

// Calls a stored procedure with its parameters bound in order ("CALL name(?, ?, ...)").
bool callProcedure(QSqlDatabase db, const QString &procedure, const QVariantList &values, QString *error);
// The statement callProcedure runs, for a call prepared once and run many times.
QString procedureStatement(const QString &procedure, qsizetype parameters);

// For a statement run many times: prepared once, then run with each row's values bound in order.
bool prepareBound(QSqlQuery &q, const QString &sql, QString *error);
bool execPrepared(QSqlQuery &q, const QVariantList &values, QString *error);

// A stored date: invalid for NULL, 0000-00-00 and 30/12/1899 (the "no date" of older rows).
QDate storedDate(const QVariant &value);

// Inserts many rows into one table with few round trips: one single-row INSERT prepared once on the
// server, then run for a whole chunk of rows at a time with the values sent as arrays (the client
// library's array binding), so neither side handles a placeholder per value. For commands that write
// many rows inside one transaction of the caller's. Keep it no longer than the connection it was made for.
class BatchInsert {
 public:
  // `table` and `columns` are the program's own names, never typed text. `chunk`: the most rows sent
  // in one round trip.
  BatchInsert(QSqlDatabase db, const QString &table, const QStringList &columns, int chunk = 1000);
  ~BatchInsert();
  BatchInsert(const BatchInsert &) = delete;
  BatchInsert &operator=(const BatchInsert &) = delete;

  // Each row holds one value per column, in the columns' order. On failure returns false and puts the
  // server's message in *error (when given); the rows of earlier chunks stay for the caller to roll back.
  bool insert(const QList<QVariantList> &rows, QString *error = nullptr);

 private:
  struct Native;
  QSqlDatabase db_;
  QByteArray sql_;
  int columns_;
  int chunk_;
  std::unique_ptr<Native> native_;
};
