#pragma once

#include <QObject>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class DatasetModel;

// The rows a screen works on: a statement with bound values, opened into a query model, and the row
// the screen stands on. Moving past either end stays at that end. Closing empties the rows.
// A list that may be very long is read a page at a time instead (setPagedStatement): it opens at
// once whatever the table's size, and the grid reads the next page as it is scrolled down.
class Dataset : public QObject {
  Q_OBJECT
 public:
  explicit Dataset(QObject *parent = nullptr);

  // States the statement; it runs at the next open().
  void setStatement(const QString &sql, const QVariantList &values = {});
  // States a statement read a page at a time. `sql` ends in its where conditions (it has a WHERE
  // clause); its rows are ordered by the expressions `keys`, whose values come back in the columns
  // `keyColumns`, never NULL and together naming one row; each page takes up after the last row read.
  void setPagedStatement(const QString &sql, const QVariantList &values, const QStringList &keys,
                         const QStringList &keyColumns, int pageSize = 200);
  // For a paged list whose leading key takes few values: reads it one value (a group) at a time, so that
  // a page walks an index on (`memberKey`, the other keys) instead of sorting every row by the leading
  // key. `groupSql` lists the groups in the leading key's order, a row per member: the group's ordinal
  // first, the member (a value of `memberKey`) second; a group's rows are those of its members, in the
  // order of the other keys. Rows of no listed member are not read. setPagedStatement clears it.
  void setPageGroups(const QString &groupSql, const QVariantList &groupValues, const QString &memberKey);
  QString statement() const { return sql_; }
  QVariantList values() const { return values_; }
  bool isPaged() const { return !keys_.isEmpty(); }
  // A paged list with rows not read yet.
  bool hasMore() const;
  // Reads the next page of a paged list; false when nothing was left or on failure (*error).
  bool fetchMore(QString *error = nullptr);
  // Runs the statement and stands on the first row (or none). On failure shows nothing, leaves the
  // dataset closed and puts the server's text in *error.
  bool open(QString *error = nullptr);
  // open() that shows the server's text through Messages on failure.
  bool openOrShow();
  void close();
  bool isOpen() const { return open_; }

  int rowCount() const;
  bool isEmpty() const { return rowCount() == 0; }
  int row() const { return row_; }
  // Stands on `row`; out of range stays where it is and returns false.
  bool setRow(int row);
  void first();
  void prior();
  void next();
  void last();
  bool atFirst() const { return row_ <= 0; }
  bool atLast() const { return row_ >= rowCount() - 1; }

  // The current row (empty when none) and any row.
  QSqlRecord record() const { return record(row_); }
  QSqlRecord record(int row) const;
  QVariant value(const QString &column) const { return record().value(column); }
  // The names and types of the columns, without values.
  QSqlRecord columns() const;
  // Stands on the first row (of those read) whose `column` equals `value` (compared as text). False when none.
  bool locate(const QString &column, const QVariant &value);

  QSqlQueryModel *model() const;

 signals:
  // The row stood on changed (also after open and close; -1 when none).
  void moved(int row);

 private:
  // The statement of one page: the first, or the one after `after` (the last row read).
  bool readPage(const QSqlRecord &after, QString *error);
  // The same for a list read by groups: from the first group, or on in the current one.
  bool readGroupPage(bool first, QString *error);

  DatasetModel *model_;
  QString sql_;
  QVariantList values_;
  QStringList keys_;
  QStringList keyColumns_;
  int pageSize_ = 200;
  QString groupSql_;
  QVariantList groupValues_;
  QString memberKey_;
  QList<QVariantList> groups_;  // the members of each group, in the groups' order
  int group_ = 0;               // the group being read
  bool groupStarted_ = false;   // rows of the current group were read already
  int row_ = -1;
  bool open_ = false;
};
