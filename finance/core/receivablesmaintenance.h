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

// ---- links of documents to their sales (producao) ----
// Each link runs as one transaction with one audit row ("A") per document it changes, the documents
// locked. A link that would leave two open installments of one sale with the same debtor, number and
// installment is refused whole (kLinkClash) and changes nothing: the server keeps one open installment per
// sale and number.

inline const QString kLinkAll = QStringLiteral("Vincular Contas aos Seguros");
inline const QString kLinkRow = QStringLiteral("Vincular Conta ao Seguro");
inline const QString kLinkProposal = QStringLiteral("Vincular Conta ao Seguro por Proposta");
inline const QString kLinkNeedsFilter = QStringLiteral("Preencha a Proposta ou a Apólice para vincular.");
inline const QString kSaleNotFound = QStringLiteral("Produção não Localizada");
// The document and installment that would be open twice.
QString linkClash(const QString &doc, int parc);

// "N documentos vinculados".
QString linkSummary(int linked);

// "Vincular Contas aos Seguros": every pair (debtor, number) with a document not linked yet, within the
// filter's issue period, debtor and "Proposta" prefix when given, whose sale (the insurer's, with that
// proposal; the first by code) exists: every document of the pair linked to it.
bool linkAll(QSqlDatabase db, const Receivables::Filter &filter, int *linked, QString *error);
// "Vincular Conta ao Seguro" on a listed document (`cliente`, `doc`): the insurer's sale with the policy
// number `apolice` (contrato) when given and the proposal `doc` when `byProposal`; the debtor's documents
// restricted likewise (nf = `apolice`, doc = `doc`) linked to it. Neither given would take every document
// of the insurer: refused with kLinkNeedsFilter. No such sale links nothing.
bool linkRow(QSqlDatabase db, int cliente, const QString &doc, const QString &apolice, bool byProposal, int *linked,
             QString *error);
// "Vincular Conta ao Seguro por Proposta": the documents of the debtor and number linked to the sale
// `producao`, which must exist (kSaleNotFound otherwise).
bool linkToSale(QSqlDatabase db, int cliente, const QString &doc, int producao, int *linked, QString *error);

}  // namespace ReceivablesMaintenance
