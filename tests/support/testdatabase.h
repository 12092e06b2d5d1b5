#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "data/connection.h"

// A database of its own for one test program, on the private server of the test run.
class TestDatabase {
 public:
  // The run's server (from VELMORA_TEST_SOCKET), as the operating-system user, without a database.
  static ConnectionSettings serverSettings();
  // Drops and creates the database `name`, applies the schema and opens it as the default connection.
  // An empty name is taken from the test program's name.
  static bool openFresh(const QString &name, QString *error);
  static bool openFresh(QString *error) { return openFresh({}, error); }

  // Makes the server refuse, with `text`, the rows of `table` that the condition `when` picks for
  // `event` ("insert", "update" or "delete"), until allow(): the way to make a write fail half-way.
  static bool refuse(const QString &event, const QString &table, const QString &when, const QString &text);
  static bool allow();
};

// The first column of the first row. A missing row gives the text "<no row>", so that a test
// expecting a NULL column cannot pass on a row that is not there.
inline QVariant scalar(const QString &sql, const QVariantList &values = {}) {
  QSqlQuery q;
  QString error;
  if (!execBound(q, sql, values, &error)) qWarning("%s: %s", qPrintable(sql), qPrintable(error));
  if (!q.isActive() || !q.next()) return QVariant(QStringLiteral("<no row>"));
  return q.value(0);
}

// Runs a statement with its values; *id gets the key the server generated for an insert, *error the
// server's text of a failure.
inline bool run(const QString &sql, const QVariantList &values, QVariant *id, QString *error) {
  QSqlQuery q;
  QString failure;
  if (!execBound(q, sql, values, &failure)) {
    if (error)
      *error = failure;
    else
      qWarning("%s: %s", qPrintable(sql), qPrintable(failure));
    return false;
  }
  if (id) *id = q.lastInsertId();
  return true;
}
inline bool run(const QString &sql, const QVariantList &values = {}, QVariant *id = nullptr) {
  return run(sql, values, id, nullptr);
}
inline bool run(const QString &sql, const QVariantList &values, QString *error) {
  return run(sql, values, nullptr, error);
}

inline int rows(const QString &sql, const QVariantList &values = {}) { return scalar(sql, values).toInt(); }

// The first column of every row, as texts; a statement that fails gives one text saying so.
inline QStringList firstColumn(const QString &sql, const QVariantList &values = {}) {
  QSqlQuery q;
  QString error;
  if (!execBound(q, sql, values, &error)) return {QStringLiteral("<failed> ") + error};
  QStringList out;
  while (q.next()) out << q.value(0).toString();
  return out;
}

// A user `name` with the password `password` (scrambled as the login stores it) and every right "5": the
// user of a command run by a test that is not about rights. Any earlier user of that name goes.
inline bool userWithEveryRight(const QString &name, const QString &scrambled) {
  if (!run(QStringLiteral("delete from usuarios where nome = ?"), {name}) ||
      !run(QStringLiteral("insert into usuarios (nome, senha) values (?, ?)"), {name, scrambled}))
    return false;
  for (const QString &right : firstColumn(QStringLiteral("select column_name from information_schema.columns where "
                                                         "table_schema = database() and table_name = 'usuarios' "
                                                         "and character_maximum_length = 1")))
    if (!run(QStringLiteral("update usuarios set `%1` = '5' where nome = ?").arg(right), {name})) return false;
  return true;
}

// Inserts one row of `table` from column values; gives the key the server made for it.
inline int insertRow(const QString &table, const QVariantMap &columns) {
  QStringList marks;
  for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
  QVariant id;
  run(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.keys().join(u','), marks.join(u',')),
      columns.values(), &id);
  return id.toInt();
}
