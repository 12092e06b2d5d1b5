#pragma once

#include <QSqlDatabase>
#include <QString>

#include "finance/core/receivables.h"

// The receivables consultation's bulk commands that delete documents. Each runs as one transaction with
// one audit row per document it deletes, locks the documents it deletes, and never deletes a settled
// document: money received stays on record whatever the command. Two workstations running one command at
// once delete each document once; the second finds it gone and counts it no more.
namespace ReceivablesMaintenance {

// What a command did: documents deleted, and settled documents it would have deleted but kept.
struct Outcome {
  int deleted = 0;
  int spared = 0;
};
// "N documentos excluídos", and the settled documents kept when there were any.
QString summary(const Outcome &outcome);

inline const QString kConsulted = QStringLiteral("Excluir Titulos Consultados");
inline const QString kZeroed = QStringLiteral("Excluir Titulos Zerados");
inline const QString kPaidInstallments = QStringLiteral("Processar Parcelas Pagas");
inline const QString kOrphans = QStringLiteral("Apagar Registros Inexistentes");

// "Excluir Titulos Consultados": every document the consultation lists.
bool deleteConsulted(QSqlDatabase db, const Receivables::Filter &filter, Outcome *outcome, QString *error);
// "Excluir Titulos Zerados": the listed documents whose amount is zero.
bool deleteZeroed(QSqlDatabase db, const Receivables::Filter &filter, Outcome *outcome, QString *error);
// "Processar Parcelas Pagas": for each settled document (within the issue period, due period and debtor of
// the filter, when given) one open copy of it (same debtor, number and installment) without a policy
// number. The settled document itself is never the copy.
bool deletePaidCopies(QSqlDatabase db, const Receivables::Filter &filter, Outcome *outcome, QString *error);
// "Apagar Registros Inexistentes": the documents of a debtor and number with no sale of that insurer and
// proposal, or whose sales are all of status 6; settled ones are kept and counted.
bool deleteOrphans(QSqlDatabase db, Outcome *outcome, QString *error);

}  // namespace ReceivablesMaintenance
