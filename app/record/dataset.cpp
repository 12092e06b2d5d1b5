/*
 * Holds the rows of a statement together with a current row. A plain statement is read whole
 * through QSqlQueryModel. A paged one is read in pages of pageSize_ rows ordered by keys_, each
 * page continuing after the last row already held. When page groups are set, the pages walk the
 * groups from groupSql_ one after another. DatasetModel stores paged rows itself and reports
 * whether more may follow, while Dataset::fetchMore() reads the next page because only the dataset
 * knows the statement. moved() is emitted on every change of the current row, including -1 on
 * close.
 */
#include "app/record/dataset.h"

#include <QSqlQuery>

#include "app/messages.h"
#include "app/tdm.h"
#include "data/connection.h"

// The query model of a dataset. A whole statement is QSqlQueryModel's own; a paged one keeps the
// rows read so far here, page after page, and tells the views that more may be fetched.
class DatasetModel : public QSqlQueryModel {
 public:
  using QSqlQueryModel::QSqlQueryModel;

  bool paged() const { return paged_; }
  bool more() const { return paged_ && more_; }
  // A paged model never sets a query, so its column names come from header_, which startPaged()
  // stores.
  QSqlRecord header() const { return paged_ ? header_ : QSqlQueryModel::record(); }

  void startPaged(const QSqlRecord &header) {
    QSqlQueryModel::clear();
    beginResetModel();
    paged_ = true;
    header_ = header;
    // Only the field names and types are kept; rowRecord() fills values into a copy of this
    // header.
    header_.clearValues();
    rows_.clear();
    more_ = false;
    endResetModel();
  }

  // Appends the rows of `q` (at most `limit`) and returns how many; fewer than `limit` means the list
  // is complete.
  int append(QSqlQuery &q, int limit) {
    QList<QVariantList> page;
    const int columns = header_.count();
    // The size is checked before q.next(), so a forward-only query is never advanced past a row
    // that would then be dropped.
    while (page.size() < limit && q.next()) {
      QVariantList values;
      values.reserve(columns);
      for (int c = 0; c < columns; ++c) values << q.value(c);
      page << values;
    }
    // A full page only means more may follow. For example, 100 rows with a limit of 100 sets
    // more_; the next read returns 0 and clears it.
    more_ = page.size() == limit;
    if (page.isEmpty()) return 0;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + page.size() - 1));
    rows_ << page;
    endInsertRows();
    return int(page.size());
  }
  void setMore(bool more) { more_ = more; }

  QSqlRecord rowRecord(int row) const {
    if (!paged_) return QSqlQueryModel::record(row);
    QSqlRecord r = header_;
    // A row out of range yields the header with empty values instead of failing.
    if (row < 0 || row >= rows_.size()) return r;
    const QVariantList &values = rows_.at(row);
    for (int c = 0; c < values.size(); ++c) r.setValue(c, values.at(c));
    return r;
  }

  void clear() override {
    paged_ = false;
    more_ = false;
    rows_.clear();
    header_ = QSqlRecord();
    QSqlQueryModel::clear();
  }

  int rowCount(const QModelIndex &parent = {}) const override {
    if (!paged_) return QSqlQueryModel::rowCount(parent);
    return parent.isValid() ? 0 : int(rows_.size());
  }
  int columnCount(const QModelIndex &parent = {}) const override {
    if (!paged_) return QSqlQueryModel::columnCount(parent);
    return parent.isValid() ? 0 : header_.count();
  }
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override {
    if (!paged_) return QSqlQueryModel::data(index, role);
    // Only the display and edit roles carry data; any other role gives an invalid variant, so
    // views fall back to their defaults.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) || index.row() >= rows_.size()) return {};
    return rows_.at(index.row()).value(index.column());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
    if (!paged_ || orientation != Qt::Horizontal || role != Qt::DisplayRole)
      return QSqlQueryModel::headerData(section, orientation, role);
    return header_.fieldName(section);
  }
  // Views ask for more when they are scrolled to the last row; the dataset reads the page.
  bool canFetchMore(const QModelIndex &parent = {}) const override {
    if (!paged_) return QSqlQueryModel::canFetchMore(parent);
    return !parent.isValid() && more_;
  }
  void fetchMore(const QModelIndex &parent = {}) override {
    // For a paged model this does nothing when a view asks; rows arrive only through
    // Dataset::fetchMore().
    if (!paged_) QSqlQueryModel::fetchMore(parent);
    // a paged list is read by its dataset, which knows the statement
  }

 private:
  bool paged_ = false;
  bool more_ = false;
  QSqlRecord header_;
  QList<QVariantList> rows_;
};

Dataset::Dataset(QObject *parent) : QObject(parent), model_(new DatasetModel(this)) {}

QSqlQueryModel *Dataset::model() const { return model_; }

int Dataset::rowCount() const { return model_->rowCount(); }

// Clears the paging keys and groups left by an earlier paged statement.
void Dataset::setStatement(const QString &sql, const QVariantList &values) {
  sql_ = sql;
  values_ = values;
  keys_.clear();
  keyColumns_.clear();
  groupSql_.clear();
  groups_.clear();
}

void Dataset::setPagedStatement(const QString &sql, const QVariantList &values, const QStringList &keys,
                                const QStringList &keyColumns, int pageSize) {
  sql_ = sql;
  values_ = values;
  keys_ = keys;
  keyColumns_ = keyColumns;
  // A page size below 1 is taken as 1, so the limit is never zero.
  pageSize_ = qMax(1, pageSize);
  groupSql_.clear();
  groupValues_.clear();
  memberKey_.clear();
  groups_.clear();
}

void Dataset::setPageGroups(const QString &groupSql, const QVariantList &groupValues, const QString &memberKey) {
  groupSql_ = groupSql;
  groupValues_ = groupValues;
  memberKey_ = memberKey;
  groups_.clear();
}

namespace {

// The rows after `after` in the order of `keys`: (k1 > v1) or (k1 = v1 and k2 > v2) or ...; the leading
// k1 >= v1 lets the server start reading its index there.
QString afterCondition(const QStringList &keys, const QStringList &keyColumns, const QSqlRecord &after,
                       QVariantList *values) {
  // keys are the expressions placed in the SQL and keyColumns their names in the record, so both
  // must be non-empty and of equal length. For example, keys a, b after a=1, b=2 give "a >= ? and
  // ((a > ?) or (a = ? and b > ?))" with the values 1, 1, 1, 2.
  QStringList alternatives;
  *values << after.value(keyColumns.first());
  for (int i = 0; i < keys.size(); ++i) {
    QStringList terms;
    for (int j = 0; j < i; ++j) {
      terms << keys.at(j) + QStringLiteral(" = ?");
      *values << after.value(keyColumns.at(j));
    }
    terms << keys.at(i) + QStringLiteral(" > ?");
    *values << after.value(keyColumns.at(i));
    alternatives << QStringLiteral("(") + terms.join(QStringLiteral(" and ")) + QStringLiteral(")");
  }
  return keys.first() + QStringLiteral(" >= ? and (") + alternatives.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

QString orderAndLimit(const QStringList &keys, int limit) {
  return QStringLiteral(" order by ") + keys.join(QStringLiteral(", ")) + QStringLiteral(" limit ") +
         QString::number(limit);
}

}  // namespace

bool Dataset::readPage(const QSqlRecord &after, QString *error) {
  // With groups set, paging walks the groups instead; an empty `after` marks the first page.
  if (!groupSql_.isEmpty()) return readGroupPage(after.isEmpty(), error);
  QString sql = sql_;
  QVariantList values = values_;
  // Conditions are joined with " and ", so sql_ must already end inside a where clause.
  if (!after.isEmpty()) sql += QStringLiteral(" and ") + afterCondition(keys_, keyColumns_, after, &values);
  sql += orderAndLimit(keys_, pageSize_);
  QSqlQuery q(dm().database());
  q.setForwardOnly(true);
  if (!execBound(q, sql, values, error)) return false;
  // Only the first page resets the model with the statement's columns; later pages append to it.
  if (after.isEmpty()) model_->startPaged(q.record());
  model_->append(q, pageSize_);
  return true;
}

bool Dataset::readGroupPage(bool first, QString *error) {
  if (first) {
    // The group statement yields (ordinal, member) rows. Consecutive rows with the same ordinal
    // form one group, so it must be ordered by ordinal: (1,A), (1,B), (2,C) give the groups [A,B]
    // and [C].
    QSqlQuery g(dm().database());
    g.setForwardOnly(true);
    if (!execBound(g, groupSql_, groupValues_, error)) return false;
    QList<QVariantList> groups;
    QVariant ordinal;
    while (g.next()) {
      if (groups.isEmpty() || g.value(0) != ordinal) {
        groups.append(QVariantList());
        ordinal = g.value(0);
      }
      groups.last() << g.value(1);
    }
    groups_ = groups;
    group_ = 0;
    groupStarted_ = false;
  }
  // Within a group the leading key is the same for every row: the other keys order and continue it.
  const QStringList keys = keys_.mid(1);
  const QStringList keyColumns = keyColumns_.mid(1);
  // wanted counts the rows this page still lacks, so one page can finish one group and start the
  // next.
  int wanted = pageSize_;
  bool header = first;
  for (;;) {
    QString sql = sql_;
    QVariantList values = values_;
    if (group_ < groups_.size()) {
      const QVariantList &members = groups_.at(group_);
      sql +=
          QStringLiteral(" and ") + memberKey_ +
          (members.size() == 1 ? QStringLiteral(" = ?")
                               : QStringLiteral(" in (") + QStringList(members.size(), QStringLiteral("?")).join(u',') +
                                     QStringLiteral(")"));
      values << members;
      // Resumes a group that the previous page stopped inside, continuing after the last row held,
      // ordered by the keys after the leading one.
      if (groupStarted_) {
        sql += QStringLiteral(" and ") +
               afterCondition(keys, keyColumns, model_->rowRecord(model_->rowCount() - 1), &values);
      }
    } else {
      sql += QStringLiteral(" and 1 = 0");  // no group at all: only the columns
    }
    sql += orderAndLimit(keys, wanted);
    QSqlQuery q(dm().database());
    q.setForwardOnly(true);
    if (!execBound(q, sql, values, error)) return false;
    if (header) {
      model_->startPaged(q.record());
      header = false;
    }
    const int read = model_->append(q, wanted);
    // With no group left, the "1 = 0" query has only supplied the columns, so the loop ends.
    if (group_ >= groups_.size()) break;
    wanted -= read;
    // The page filled inside this group, so the next page resumes it. For example, a page size of
    // 50 and a group of 120 rows read 50, then 50, then 20 followed by up to 30 from the next
    // group.
    if (wanted == 0) {
      groupStarted_ = true;
      break;
    }
    ++group_;
    groupStarted_ = false;
    if (group_ >= groups_.size()) break;
  }
  // This replaces the more_ that append() set from the last query alone: more remains while any
  // group is still unread.
  model_->setMore(group_ < groups_.size());
  return true;
}

bool Dataset::hasMore() const { return model_->more(); }

bool Dataset::fetchMore(QString *error) {
  // Nothing can be read before open() or after the last page.
  if (!open_ || !model_->more()) return false;
  // The last row held is the point the next page continues after.
  return readPage(model_->rowRecord(model_->rowCount() - 1), error);
}

QSqlRecord Dataset::columns() const { return model_->header(); }

bool Dataset::open(QString *error) {
  if (isPaged()) {
    if (!readPage(QSqlRecord(), error)) {
      close();
      return false;
    }
    open_ = true;
    // The first row becomes current, or -1 when the statement returned none.
    row_ = rowCount() > 0 ? 0 : -1;
    emit moved(row_);
    return true;
  }
  QSqlQuery q(dm().database());
  if (!execBound(q, sql_, values_, error)) {
    close();
    return false;
  }
  // A plain statement takes the model out of paged mode, so its overrides hand everything back to
  // QSqlQueryModel.
  if (model_->paged()) model_->clear();
  model_->setQuery(std::move(q));
  // Record screens hold a few hundred rows at most; having them all makes row counts and the
  // last-row button exact.
  while (model_->canFetchMore()) model_->fetchMore();
  open_ = true;
  row_ = rowCount() > 0 ? 0 : -1;
  emit moved(row_);
  return true;
}

bool Dataset::openOrShow() {
  QString error;
  if (open(&error)) return true;
  Messages::error(error);
  return false;
}

void Dataset::close() {
  model_->clear();
  open_ = false;
  row_ = -1;
  emit moved(row_);
}

bool Dataset::setRow(int row) {
  // A row out of range changes nothing and emits no signal.
  if (row < 0 || row >= rowCount()) return false;
  row_ = row;
  emit moved(row_);
  return true;
}

void Dataset::first() {
  if (rowCount() > 0) setRow(0);
}

void Dataset::prior() {
  // From row -1, meaning nothing is current, both prior() and next() move to row 0.
  if (rowCount() > 0) setRow(qMax(0, row_ - 1));
}

void Dataset::next() {
  if (rowCount() > 0) setRow(qMin(rowCount() - 1, row_ + 1));
}

void Dataset::last() {
  if (rowCount() > 0) setRow(rowCount() - 1);
}

QSqlRecord Dataset::record(int row) const {
  if (row < 0 || row >= rowCount()) return QSqlRecord();
  return model_->rowRecord(row);
}

bool Dataset::locate(const QString &column, const QVariant &value) {
  const int col = columns().indexOf(column);
  if (col < 0) return false;
  const QString wanted = value.toString();
  // Compares display text and stops at the first match; for a paged statement, only the rows
  // already read are searched.
  for (int r = 0; r < rowCount(); ++r) {
    if (model_->data(model_->index(r, col)).toString() == wanted) return setRow(r);
  }
  return false;
}
