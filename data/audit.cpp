/*
 * Writes rows of the audit trail `rastro`. AuditWriter prepares one call to sp_i_rastro and binds
 * each entry's fields with the current date and time, the session user, and texts fitted to their
 * column widths. writeAll inserts many rows straight into `rastro` through a BatchInsert made on
 * first use. The Audit functions wrap a single write and order it around a caller's statement,
 * alone or in a transaction of its own.
 */
#include "data/audit.h"

#include "data/connection.h"
#include "data/session.h"
#include "data/transaction.h"

#include <QDateTime>
#include <QSqlError>
#include <QVariant>

AuditWriter::AuditWriter(QSqlDatabase db) : db_(db), query_(db) {
  // Prepared once per writer; a failure is kept and returned by every later write().
  prepared_ = prepareBound(query_, QStringLiteral("CALL sp_i_rastro(?, ?, ?, ?, ?, ?, ?, ?, ?)"), &prepareError_);
}

bool AuditWriter::write(const AuditEntry &entry, QString *error) {
  if (!prepared_) {
    if (error) *error = prepareError_;
    return false;
  }
  const QDateTime now = QDateTime::currentDateTime();
  // An entry with no operation letter is sent as empty text, not as NULL.
  const QString operacao = entry.operacao.isNull() ? QStringLiteral("") : QString(entry.operacao);
  // Date and time come from one reading of the clock, so they cannot fall on either side of
  // midnight.
  query_.bindValue(0, now.date());
  query_.bindValue(1, now.time().toString(QStringLiteral("hh:mm:ss")));
  query_.bindValue(2, columnText(Session::instance().user(), Audit::kOperadorWidth));
  query_.bindValue(3, columnText(entry.rotina, Audit::kRotinaWidth));
  query_.bindValue(4, operacao);
  query_.bindValue(5, columnText(entry.historico, Audit::kHistoricoWidth));
  query_.bindValue(6, entry.favorecido);
  query_.bindValue(7, entry.valor.toVariant());
  query_.bindValue(8, columnText(entry.obs, Audit::kObsWidth));
  const bool ok = query_.exec();
  if (!ok && error) *error = serverText(query_.lastError());
  // a CALL leaves a status result behind; free it so the connection takes the next statement
  query_.finish();
  return ok;
}

bool AuditWriter::writeAll(const QList<AuditEntry> &entries, QString *error) {
  if (entries.isEmpty()) return true;
  // Made once and kept, so its statement is reused on later calls. Each row's values must follow
  // this column order, which puts operacao before rotina, unlike the call's parameter order.
  if (!batch_)
    batch_ = std::make_unique<BatchInsert>(
        db_, QStringLiteral("rastro"),
        QStringList{QStringLiteral("data"), QStringLiteral("hora"), QStringLiteral("operador"),
                    QStringLiteral("operacao"), QStringLiteral("rotina"), QStringLiteral("historico"),
                    QStringLiteral("favorecido"), QStringLiteral("valor"), QStringLiteral("obs")});
  const QDateTime now = QDateTime::currentDateTime();
  const QString hora = now.time().toString(QStringLiteral("hh:mm:ss"));
  const QString operador = columnText(Session::instance().user(), Audit::kOperadorWidth);
  QList<QVariantList> rows;
  rows.reserve(entries.size());
  for (const AuditEntry &entry : entries)
    rows.append({now.date(), hora, operador, entry.operacao.isNull() ? QStringLiteral("") : QString(entry.operacao),
                 columnText(entry.rotina, Audit::kRotinaWidth), columnText(entry.historico, Audit::kHistoricoWidth),
                 entry.favorecido, entry.valor.toVariant(), columnText(entry.obs, Audit::kObsWidth)});
  return batch_->insert(rows, error);
}

namespace Audit {

bool write(const AuditEntry &entry, QString *error, QSqlDatabase db) {
  AuditWriter writer(db);
  return writer.write(entry, error);
}

bool execAudited(const AuditEntry &entry, const QString &sql, const QVariantList &values, QString *error,
                 QSqlDatabase db) {
  // The && stops at the first failure, leaving that failure's message in *error. For a deletion,
  // the audit row goes first, while the row it names still exists.
  if (entry.operacao == u'E') return write(entry, error, db) && execBound(db, sql, values, error);
  return execBound(db, sql, values, error) && write(entry, error, db);
}

bool commitAudited(const AuditEntry &entry, const QString &sql, const QVariantList &values, QString *error,
                   QSqlDatabase db) {
  // The lambda's failure text is handed to inTransaction, which reports through error.
  return inTransaction(
      db, [&](QString *failure) { return execAudited(entry, sql, values, failure, db); }, error);
}

QString operationName(QChar operacao) {
  switch (operacao.unicode()) {
    case 'A':
      return QStringLiteral("Alteração");
    case 'B':
      return QStringLiteral("Baixa");
    case 'C':
      return QStringLiteral("Cancelamento");
    case 'E':
      return QStringLiteral("Exclusão");
    case 'I':
      return QStringLiteral("Inclusão");
    case 'R':
      return QStringLiteral("Relatório");
    default:
      // Any other letter, including no letter at all, gives a null string.
      return {};
  }
}

}  // namespace Audit
