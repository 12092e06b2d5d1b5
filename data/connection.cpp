#include "data/connection.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>

#include <algorithm>

QSqlDatabase ConnectionSettings::configure(const QString &connectionName) const {
  QSqlDatabase db = QSqlDatabase::contains(connectionName)
                        ? QSqlDatabase::database(connectionName, false)
                        : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
  if (db.isOpen()) db.close();
  QStringList options{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10")};
  if (!socket.isEmpty()) {
    options << QStringLiteral("UNIX_SOCKET=") + socket;
    db.setHostName(QStringLiteral("localhost"));
  } else {
    db.setHostName(host);
    db.setPort(port);
  }
  db.setConnectOptions(options.join(u';'));
  db.setDatabaseName(database);
  db.setUserName(user);
  db.setPassword(password);
  return db;
}

namespace {

// Opens `db` and sets its session up as every connection of the program has it.
bool openSession(QSqlDatabase db, QString *error) {
  if (!db.open()) {
    if (error) *error = serverText(db.lastError());
    return false;
  }
  QSqlQuery q(db);
  // Strict whatever the server is configured with: a value too long for its column is an error, never
  // cut. Zero dates stay admitted (stored rows hold 0000-00-00), and so does every other mode's absence
  // the stored rows and statements rely on.
  // Read committed: a command that locks a sale or a document and then reads what exists reads what the
  // workstation that held the lock before it committed, whatever this transaction read earlier; and its
  // locking reads take no gap locks that would make neighbouring sales wait on each other.
  if (q.exec(QStringLiteral("SET NAMES utf8mb4")) &&
      q.exec(QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,"
                            "NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION'")) &&
      q.exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED")))
    return true;
  if (error) *error = serverText(q.lastError());
  db.close();
  return false;
}

}  // namespace

bool ConnectionSettings::open(const QString &connectionName, QString *error) const {
  return openSession(configure(connectionName), error);
}

bool openCopy(const QString &source, const QString &connectionName, QString *error) {
  return openSession(QSqlDatabase::cloneDatabase(source, connectionName), error);
}

namespace {

// The client library's codes of a connection that went away: server gone, lost during a query, lost
// while reading the reply, closed by the server for inactivity.
bool lostCode(const QString &code) {
  return code == QLatin1String("2006") || code == QLatin1String("2013") || code == QLatin1String("2055") ||
         code == QLatin1String("4031");
}

QString mendedText(const QSqlError &error);

}  // namespace

QString serverText(const QSqlError &error) {
  const QString text = mendedText(error);
  return lostCode(error.nativeErrorCode()) ? kConnectionLost + text : text;
}

QString clientLibraryText(const QString &text, unsigned int code) {
  return lostCode(QString::number(code)) ? kConnectionLost + text : text;
}

bool isConnectionLost(const QString &message) { return message.startsWith(kConnectionLost); }

bool isRetryableConflict(const QString &message) {
  // A deadlock, and a cluster node's certification conflict, roll the whole transaction back and ask for
  // it to be run again; both carry the server's code 1213 and say so in their text.
  return message.contains(QLatin1String("try restarting transaction"), Qt::CaseInsensitive) ||
         message.contains(QLatin1String("Try restarting the transaction"), Qt::CaseInsensitive);
}

namespace {

QString mendedText(const QSqlError &error) {
  const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
  // Only a text that is entirely Latin-1 and forms valid UTF-8 once re-encoded can have been mis-decoded.
  for (const QChar c : text)
    if (c.unicode() > 0xFF) return text;
  const QByteArray bytes = text.toLatin1();
  auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString mended = decoder(bytes);
  return decoder.hasError() ? text : mended;
}

}  // namespace

QString columnText(const QString &text, int width) {
  if (text.isNull()) return QStringLiteral("");
  if (text.size() <= width) return text;
  int n = width;
  if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
  return text.left(n);
}

QSqlDatabase programDatabase() { return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false); }

bool prepareBound(QSqlQuery &q, const QString &sql, QString *error) {
  if (q.prepare(sql)) return true;
  if (error) *error = serverText(q.lastError());
  return false;
}

bool execPrepared(QSqlQuery &q, const QVariantList &values, QString *error) {
  for (const QVariant &v : values) q.addBindValue(v);
  if (q.exec()) return true;
  if (error) *error = serverText(q.lastError());
  return false;
}

bool execBound(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error) {
  return prepareBound(q, sql, error) && execPrepared(q, values, error);
}

bool execBound(QSqlDatabase db, const QString &sql, const QVariantList &values, QString *error) {
  QSqlQuery q(db);
  return execBound(q, sql, values, error);
}

QDate storedDate(const QVariant &value) {
  if (value.isNull()) return {};
  QDate d = value.toDate();
  if (!d.isValid()) {
    // a text column or a driver that hands zero dates over as text
    const QString text = value.toString().trimmed();
    d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) d = QDate::fromString(text.left(10), QStringLiteral("yyyy/MM/dd"));
  }
  if (!d.isValid() || d == QDate(1899, 12, 30)) return {};
  return d;
}

QString codesCondition(const QString &column, QList<int> codes, QVariantList *values) {
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  QStringList parts;
  QVariantList singles;
  for (qsizetype i = 0; i < codes.size();) {
    qsizetype j = i;
    while (j + 1 < codes.size() && qint64(codes.at(j + 1)) - codes.at(j) == 1) ++j;
    if (j - i >= 2) {
      parts << column + QStringLiteral(" BETWEEN ? AND ?");
      *values << codes.at(i) << codes.at(j);
    } else {
      for (qsizetype k = i; k <= j; ++k) singles << codes.at(k);
    }
    i = j + 1;
  }
  if (!singles.isEmpty()) {
    parts << column + QStringLiteral(" IN (") + QStringList(singles.size(), QStringLiteral("?")).join(u',') + u')';
    *values += singles;
  }
  return parts.isEmpty() ? QStringLiteral("FALSE") : u'(' + parts.join(QStringLiteral(" OR ")) + u')';
}

QString procedureStatement(const QString &procedure, qsizetype parameters) {
  QStringList marks;
  for (qsizetype i = 0; i < parameters; ++i) marks << QStringLiteral("?");
  return QStringLiteral("CALL %1(%2)").arg(procedure, marks.join(QStringLiteral(", ")));
}

bool callProcedure(QSqlDatabase db, const QString &procedure, const QVariantList &values, QString *error) {
  return execBound(db, procedureStatement(procedure, values.size()), values, error);
}

namespace {

QtMessageHandler previousHandler = nullptr;

// The MySQL driver's own warnings ("QMYSQLResult::cleanup: unable to free statement handle" after a lost
// connection) are English notes for developers; the failure itself reaches the user as a message.
void withoutDriverWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QMYSQL"))) return;
  if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

void silenceDriverWarnings() {
  static const bool installed = [] {
    previousHandler = qInstallMessageHandler(withoutDriverWarnings);
    return true;
  }();
  Q_UNUSED(installed);
}
