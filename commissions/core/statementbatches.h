#pragma once
// Statement imports as batches (lote_extrato): the batch an import opens and closes, the file imported
// before, the list of batches, and undoing one — its credits reversed, its installments put back as they
// were, never a row of the ledger deleted.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

#include "common/money.h"

namespace Statement {

struct ImportOptions;

namespace Batches {

// lote_extrato_parcela.acao: an installment the batch changed, or deleted.
inline constexpr char kChanged = 'A';
inline constexpr char kDeleted = 'E';

// The hex SHA-256 of the file's bytes. False with the message when it cannot be read.
bool fileSha256(const QString &path, QString *hash, QString *error);

// The latest batch that imported a file with these bytes and stands (was not undone).
struct EarlierImport {
  int batch = 0;
  QDateTime start;
  QString user;
};
bool findEarlierImport(QSqlDatabase db, const QString &sha256, std::optional<EarlierImport> *found, QString *error);
// "Este extrato já foi importado em dd/mm/aaaa por USUARIO (lote N)."
QString earlierImportText(const EarlierImport &earlier);
// The same, asked: "… (lote N). Importar mesmo assim?"
QString earlierImportQuestion(const EarlierImport &earlier);

// The import's side, inside its transactions: the batch row opened with the statement's lines, the
// installments kept as they were before the batch changes or deletes them, the credits counted, the end.
bool open(QSqlDatabase db, const ImportOptions &options, const QString &sha256, int lines, int *batch, QString *error);
bool keepInstallments(QSqlDatabase db, int batch, char action, const QList<int> &codes, QString *error);
// After the batch settled the installments it changed: the amount each now holds, so that an undo can tell
// a later change from the batch's own.
bool keepSettledAmounts(QSqlDatabase db, int batch, const QList<int> &codes, QString *error);
bool addCredits(QSqlDatabase db, int batch, int credits, Money total, QString *error);
bool close(QSqlDatabase db, int batch, QString *error);

// One batch as the list shows it.
struct BatchRow {
  int batch = 0;
  QString file;
  QString sha256;
  QString operatorName;  // the operator's trade name, else the administrator's name
  QString layout;
  QDate creditDate;
  QString user;
  QDateTime start;
  QDateTime end;  // invalid while running or when the import stopped half-way
  int lines = 0;
  int credits = 0;
  Money total;
  QString undoneBy;
  QDateTime undoneAt;  // invalid while the batch stands
};
// The batches started from `from` to `to` (both days included), the latest first.
// listStatement() is the same for a grid: its two values are the first day and the day after the last,
// its columns lote, arquivo, operadora, layout, data_credito, usuario, inicio, fim, linhas, creditos, total,
// desfeito_por, desfeito_em (the times as text, dd/mm/aaaa hh:mm).
QString listStatement();
bool listBatches(QSqlDatabase db, const QDate &from, const QDate &to, QList<BatchRow> *rows, QString *error);

struct UndoSummary {
  bool alreadyUndone = false;  // nothing done
  int reversed = 0;            // credits reversed
  Money total;                 // their sum
  int installments = 0;        // installments put back as they were, or removed
};
// Undoes the batch in one transaction, retried on a deadlock: each credit reversed by a debit "Estorno
// lote N" of the same amount, sale, installment and producer, dated today; each installment it inserted
// deleted, each it changed or deleted put back as it was (its code too); the batch marked undone by the
// session's user; audit rows. A batch already undone is left alone (alreadyUndone). False with the message,
// nothing changed: an import (or another undo) running, no such batch, a credit of it already paid to its
// producer, an installment of it settled again by a later batch that stands (undone first), or an
// installment it settled, inserted or deleted that was changed after the import (named by sale and number:
// putting the batch's copy back would overwrite that change).
//
// Changed means: an installment the batch settled is gone, or any of its columns differs from what the
// batch left — the settlement it wrote (date, account, amount paid and net, origin, batch) and the rest as
// the copy kept; one it inserted no longer holds the settlement it was inserted with (or carries what the
// batch left empty: a chart account, interest, discount, a remark…); one it deleted has been replaced by
// an installment of the same sale and number other than the batch's own, or the batch's own is gone.
bool undoBatch(QSqlDatabase db, int batch, UndoSummary *summary, QString *error);
QString undoSummaryText(int batch, const UndoSummary &summary);

}  // namespace Batches
}  // namespace Statement
