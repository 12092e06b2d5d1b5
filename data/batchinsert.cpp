// BatchInsert over the client library the Qt driver itself runs on: the driver's connection handle
// takes a prepared single-row INSERT, and each chunk of rows goes to the server in one execution with
// its values bound column by column as arrays.
#include <QByteArray>
#include <QDateTime>
#include <QSqlDriver>
#include <QStringEncoder>

#include <mysql.h>

#include <vector>

#include "data/connection.h"

namespace {

// How a column's values of one chunk travel: the first kind found, widened when values differ (whole
// numbers among decimals go as decimals; anything else mixed goes as text, which the server converts
// as it converts typed text).
enum class Kind { None, Integer, Decimal, Text, Date, DateTime, Time };

bool isNull(const QVariant &value) {
  if (value.isNull()) return true;
  switch (value.metaType().id()) {
    case QMetaType::QString:
      return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
      return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDate:
      return !static_cast<const QDate *>(value.constData())->isValid();
    case QMetaType::QTime:
      return !static_cast<const QTime *>(value.constData())->isValid();
    case QMetaType::QDateTime:
      return !static_cast<const QDateTime *>(value.constData())->isValid();
    default:
      return false;
  }
}

Kind kindOf(const QVariant &value) {
  switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
      return Kind::Decimal;
    case QMetaType::QDate:
      return Kind::Date;
    case QMetaType::QDateTime:
      return Kind::DateTime;
    case QMetaType::QTime:
      return Kind::Time;
    default:
      return Kind::Text;
  }
}

Kind widened(Kind a, Kind b) {
  if (a == Kind::None || a == b) return b;
  if ((a == Kind::Integer && b == Kind::Decimal) || (a == Kind::Decimal && b == Kind::Integer))
    return Kind::Decimal;
  return Kind::Text;
}

// A value sent as text, other than a text or bytes (which are appended as they are).
QByteArray textOf(const QVariant &value) {
  switch (value.metaType().id()) {
    case QMetaType::Bool:
      return value.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    case QMetaType::QDate:
      return value.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime:
      return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toUtf8();
    case QMetaType::QTime:
      return value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8();
    default:
      return value.toString().toUtf8();
  }
}

MYSQL_TIME timeOf(const QVariant &value, Kind kind) {
  MYSQL_TIME t{};
  if (kind == Kind::Date || kind == Kind::DateTime) {
    const QDate d = kind == Kind::Date ? value.toDate() : value.toDateTime().date();
    t.year = unsigned(d.year());
    t.month = unsigned(d.month());
    t.day = unsigned(d.day());
  }
  if (kind == Kind::Time || kind == Kind::DateTime) {
    const QTime time = kind == Kind::Time ? value.toTime() : value.toDateTime().time();
    t.hour = unsigned(time.hour());
    t.minute = unsigned(time.minute());
    t.second = unsigned(time.second());
    t.second_part = static_cast<unsigned long>(time.msec()) * 1000;
  }
  t.time_type = kind == Kind::Date ? MYSQL_TIMESTAMP_DATE
                : kind == Kind::Time ? MYSQL_TIMESTAMP_TIME
                                     : MYSQL_TIMESTAMP_DATETIME;
  return t;
}

// One column's values of a chunk, laid out as the array binding reads them.
struct Column {
  Kind kind = Kind::None;
  std::vector<char> indicators;
  std::vector<long long> integers;
  std::vector<double> decimals;
  std::vector<MYSQL_TIME> times;
  std::vector<MYSQL_TIME *> timePointers;
  QByteArray bytes;  // the chunk's texts one after the other, in UTF-8
  std::vector<qsizetype> offsets;
  std::vector<const char *> pointers;
  std::vector<unsigned long> lengths;

  // Appends a value's UTF-8 to `bytes`, without a buffer of its own for a text.
  void appendText(const QVariant &value, QStringEncoder &encoder) {
    offsets.push_back(bytes.size());
    if (value.metaType().id() == QMetaType::QString) {
      const QString &text = *static_cast<const QString *>(value.constData());
      const qsizetype at = bytes.size();
      bytes.resize(at + text.size() * 3);
      char *end = encoder.appendToBuffer(bytes.data() + at, text);
      bytes.truncate(end - bytes.constData());
    } else if (value.metaType().id() == QMetaType::QByteArray) {
      bytes += *static_cast<const QByteArray *>(value.constData());
    } else {
      bytes += textOf(value);
    }
  }

  void fill(const QList<QVariantList> &rows, qsizetype first, int count, int column) {
    QStringEncoder encoder(QStringEncoder::Utf8);
    kind = Kind::None;
    indicators.assign(size_t(count), STMT_INDICATOR_NONE);
    for (int r = 0; r < count; ++r) {
      const QVariant &value = rows.at(first + r).at(column);
      if (isNull(value))
        indicators[size_t(r)] = STMT_INDICATOR_NULL;
      else
        kind = widened(kind, kindOf(value));
    }
    integers.clear();
    decimals.clear();
    times.clear();
    timePointers.clear();
    bytes.clear();
    offsets.clear();
    pointers.clear();
    lengths.clear();
    for (int r = 0; r < count; ++r) {
      const QVariant &value = rows.at(first + r).at(column);
      const bool null = indicators[size_t(r)] == STMT_INDICATOR_NULL;
      switch (kind) {
        case Kind::None:
          break;
        case Kind::Integer:
          integers.push_back(null ? 0 : value.toLongLong());
          break;
        case Kind::Decimal:
          decimals.push_back(null ? 0.0 : value.toDouble());
          break;
        case Kind::Date:
        case Kind::DateTime:
        case Kind::Time:
          times.push_back(null ? MYSQL_TIME{} : timeOf(value, kind));
          break;
        case Kind::Text:
          if (null)
            offsets.push_back(bytes.size());
          else
            appendText(value, encoder);
          break;
      }
    }
    for (MYSQL_TIME &time : times) timePointers.push_back(&time);
    // pointers into `bytes` only now that it no longer grows
    for (size_t i = 0; i < offsets.size(); ++i) {
      const qsizetype next = i + 1 < offsets.size() ? offsets[i + 1] : bytes.size();
      pointers.push_back(bytes.constData() + offsets[i]);
      lengths.push_back(static_cast<unsigned long>(next - offsets[i]));
    }
  }

  MYSQL_BIND bind() {
    MYSQL_BIND b{};
    b.u.indicator = indicators.data();
    switch (kind) {
      case Kind::None:
        b.buffer_type = MYSQL_TYPE_NULL;
        break;
      case Kind::Integer:
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = integers.data();
        break;
      case Kind::Decimal:
        b.buffer_type = MYSQL_TYPE_DOUBLE;
        b.buffer = decimals.data();
        break;
      // the library takes the values it has no fixed packed size for (dates, times, texts) as an
      // array of pointers, one per row; texts also with an array of lengths
      case Kind::Date:
      case Kind::DateTime:
      case Kind::Time:
        b.buffer_type = kind == Kind::Date   ? MYSQL_TYPE_DATE
                        : kind == Kind::Time ? MYSQL_TYPE_TIME
                                             : MYSQL_TYPE_DATETIME;
        b.buffer = timePointers.data();
        break;
      case Kind::Text:
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = pointers.data();
        b.length = lengths.data();
        break;
    }
    return b;
  }
};

// The connection's client-library handle, null when it is not open over the MariaDB driver.
MYSQL *handleOf(const QSqlDatabase &db) {
  if (!db.isOpen() || !db.driver()) return nullptr;
  const QVariant handle = db.driver()->handle();
  // the driver hands its MYSQL* over under the structure's name
  const char *type = handle.typeName();
  if (!handle.isValid() || !type || (qstrcmp(type, "st_mysql*") != 0 && qstrcmp(type, "MYSQL*") != 0)) return nullptr;
  return *static_cast<MYSQL *const *>(handle.constData());
}

QString statementError(MYSQL_STMT *stmt) {
  return clientLibraryText(QString::fromUtf8(mysql_stmt_error(stmt)), mysql_stmt_errno(stmt));
}

}  // namespace

struct BatchInsert::Native {
  MYSQL_STMT *stmt = nullptr;
  MYSQL *connection = nullptr;  // the handle the statement was prepared on
  std::vector<Column> columns;
  std::vector<MYSQL_BIND> binds;

  ~Native() { close(); }
  void close() {
    // a statement whose connection was closed meanwhile is only freed here
    if (stmt) mysql_stmt_close(stmt);
    stmt = nullptr;
    connection = nullptr;
  }
};

BatchInsert::BatchInsert(QSqlDatabase db, const QString &table, const QStringList &columns, int chunk)
    : db_(std::move(db)), columns_(int(columns.size())), chunk_(chunk < 1 ? 1 : chunk), native_(new Native) {
  sql_ = QStringLiteral("insert into %1 (%2) values (%3)")
             .arg(table, columns.join(u','), QStringList(columns_, QStringLiteral("?")).join(u','))
             .toUtf8();
  native_->columns.resize(size_t(columns_));
  native_->binds.resize(size_t(columns_));
}

BatchInsert::~BatchInsert() = default;

bool BatchInsert::insert(const QList<QVariantList> &rows, QString *error) {
  const auto fail = [error](const QString &text) {
    if (error) *error = text;
    return false;
  };
  for (const QVariantList &row : rows)
    if (row.size() != columns_) return fail(QStringLiteral("Linha com %1 valores para %2 colunas.").arg(row.size()).arg(columns_));
  if (rows.isEmpty()) return true;

  MYSQL *connection = handleOf(db_);
  if (!connection) return fail(QStringLiteral("A conexão com o banco de dados não está aberta."));
  Native &n = *native_;
  // prepared once per connection: a connection opened again (same handle or not) prepares anew
  if (!n.stmt || n.connection != connection || n.stmt->mysql != connection) {
    n.close();
    n.stmt = mysql_stmt_init(connection);
    if (!n.stmt) return fail(clientLibraryText(QString::fromUtf8(mysql_error(connection)), mysql_errno(connection)));
    n.connection = connection;
    if (mysql_stmt_prepare(n.stmt, sql_.constData(), sql_.size()) != 0) {
      const QString text = statementError(n.stmt);
      n.close();
      return fail(text);
    }
  }
  for (qsizetype first = 0; first < rows.size(); first += chunk_) {
    const int count = int(std::min<qsizetype>(chunk_, rows.size() - first));
    for (int c = 0; c < columns_; ++c) {
      n.columns[size_t(c)].fill(rows, first, count, c);
      n.binds[size_t(c)] = n.columns[size_t(c)].bind();
    }
    unsigned int size = unsigned(count);
    if (mysql_stmt_attr_set(n.stmt, STMT_ATTR_ARRAY_SIZE, &size) || mysql_stmt_bind_param(n.stmt, n.binds.data()) ||
        mysql_stmt_execute(n.stmt) != 0)
      return fail(statementError(n.stmt));
  }
  return true;
}
