#pragma once

#include <QChar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QList>
#include <QString>

#include <memory>

#include "common/money.h"
#include "data/connection.h"

// The audit trail: one `rastro` row per insert, change, settlement, cancellation, deletion or report
// run. The row is written through sp_i_rastro on the caller's connection and inside the caller's
// transaction: writing an entry begins and commits nothing, so the audit row stands or falls with the
// write it describes (commitAudited, below, is the one helper with a transaction of its own). On a save
// it is written after the record; on a deletion, before the record goes.

// Every member has a default, so {u'E', "USUARIOS", nome} or {.operacao = u'A', ...} name only what
// they set.
struct AuditEntry {
  QChar operacao = {};     // 'A' change, 'B' settlement, 'C' cancellation, 'E' deletion, 'I' insert, 'R' report
  QString rotina = {};     // kind of record or process, stored exactly as given ("DOC. RECEBER", "REGIÃO")
  QString historico = {};  // what was touched, in words
  int favorecido = 0;      // code of the party concerned, or 0
  Money valor = {};        // amount concerned, or 0
  QString obs = {};        // remark, may be empty
};

// Writes entries through one prepared call; for commands that audit many rows in one run.
// Keep it no longer than the connection it was made for.
class AuditWriter {
 public:
  explicit AuditWriter(QSqlDatabase db = programDatabase());

  // Stamps the entry with the workstation's date and time (taken together, just before writing)
  // and the logged-in user, and writes it. Texts longer than their columns are cut, never refused.
  // On failure returns false and puts the server's message in *error (when given).
  bool write(const AuditEntry &entry, QString *error = nullptr);
  // The same for many entries at once, all stamped with one date and time: the rows sp_i_rastro would
  // write, inserted a few dozen to a statement, for commands that audit every row of a long run.
  bool writeAll(const QList<AuditEntry> &entries, QString *error = nullptr);

 private:
  QSqlDatabase db_;
  QSqlQuery query_;
  std::unique_ptr<BatchInsert> batch_;
  bool prepared_ = false;
  QString prepareError_;
};

namespace Audit {

// Column widths of `rastro`.
inline constexpr int kOperadorWidth = 20;
inline constexpr int kRotinaWidth = 15;
inline constexpr int kHistoricoWidth = 70;
inline constexpr int kObsWidth = 70;

// One row, one call: the usual way a screen audits its write.
bool write(const AuditEntry &entry, QString *error = nullptr, QSqlDatabase db = programDatabase());

// Runs one statement that changes the rows `entry` describes and writes its audit row, inside the
// caller's transaction: the audit row first for a deletion ('E'), while the row it names still
// exists; after the statement otherwise.
bool execAudited(const AuditEntry &entry, const QString &sql, const QVariantList &values, QString *error = nullptr,
                 QSqlDatabase db = programDatabase());
// The same in a transaction of its own: both are committed, or neither.
bool commitAudited(const AuditEntry &entry, const QString &sql, const QVariantList &values, QString *error = nullptr,
                   QSqlDatabase db = programDatabase());

// The long text of an operation letter ("A" → "Alteração"), empty for an unknown letter.
QString operationName(QChar operacao);

}  // namespace Audit
