/*
 * Wraps Qt's default connection for the process. connect() always closes first, runs the optional
 * step and opens from the stored settings, reporting only to stderr and *error. query() and exec()
 * bind through execBound and show failures.
 */
#include "app/tdm.h"

#include <QTextStream>

#include "app/messages.h"
#include "common/spreadsheet/processes.h"

Tdm &Tdm::instance() {
  static Tdm module;
  return module;
}

QSqlDatabase Tdm::database() const { return programDatabase(); }

bool Tdm::isConnected() const { return database().isOpen(); }

bool Tdm::query(QSqlQuery &q, const QString &sql, const QVariantList &values) const {
  // Reassigns q to a fresh query on the current connection, replacing whatever the caller held.
  q = QSqlQuery(database());
  QString error;
  if (execBound(q, sql, values, &error)) return true;
  Messages::error(error);
  return false;
}

bool Tdm::exec(const QString &sql, const QVariantList &values) const {
  QSqlQuery q(database());
  return query(q, sql, values);
}

void Tdm::disconnect() {
  // Guarded, so a call made before the default connection was ever added does nothing.
  if (QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection))) database().close();
}

bool Tdm::connect(QString *error) {
  disconnect();
  QString why;
  // An empty step counts as success; a failing step skips the open attempt.
  bool ok = !beforeConnect_ || beforeConnect_(&why);
  if (ok) ok = settings_.open(QLatin1String(QSqlDatabase::defaultConnection), &why);
  if (!ok) {
    // The box the staff see names no cause; whoever looks after the installation finds it here.
    QTextStream(stderr) << "Velmora: sem conexão com o banco de dados: " << why << Qt::endl;
    if (error) *error = why;
  }
  return ok;
}

bool Tdm::conectarBD() {
  if (connect()) return true;
  showOutOfService();
  return false;
}

void Tdm::finalizarExcel() { Spreadsheet::endSpreadsheetProcesses(); }

void Tdm::showOutOfService() {
  Messages::plain(QStringLiteral("Tente Novamente"), QStringLiteral("Atenção! Sistema Fora do Ar"));
}
