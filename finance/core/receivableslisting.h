#pragma once

#include <QString>

#include "finance/core/receivables.h"

// The printed listing of the receivables consultation: the consultation's rows in its order, each with
// the boleto number of its document and, from its sale, the insured's name, the producer's trade name and
// the seller's nickname (each empty when the document has no sale or the row it names is missing); and
// the listing's title made of the consultation's mode and filters.
namespace ReceivablesListing {

Receivables::Statement rows(const Receivables::Filter &filter);

// "Documentos à Receber" with the mode ("- à Vencer", "- em Aberto", "- Vencidos"), " - " and the
// administrator's name when that filter is set, and in mode General the periods given ("Emitidos em",
// "Vencimento em", "Recebidos em" start "à" end).
QString title(const Receivables::Filter &filter, const QString &administrator);

// "Agrupar/Seguradora": one row per insurer's name ("nome") with the net amount of its documents
// ("valor", the sum of `liquido`), by name, over the mode and the debtor, administrator and due-period
// filters.
Receivables::Statement insurerTotals(const Receivables::Filter &filter);
// Its title by mode ("Relatório de Inadimplência por Seguradora", ...), with " - Vencimento em " and the
// due period when given and " - Administradora: " and the administrator's name when that filter is set.
QString insurerTotalsTitle(const Receivables::Filter &filter, const QString &administrator);

// "Excel": the consultation's rows in its order with, from each document's sale, the insured's name
// ("segurado") and CPF/CNPJ ("cnpj_cpf", as stored), the producer's and the seller's names ("repasse",
// "vendedor"), the proposal and the policy ("proposta", "contrato"); the payment ("pagamento", "vlrpago")
// only when something was paid. Empty texts for a document without a sale.
Receivables::Statement spreadsheetRows(const Receivables::Filter &filter);
// Cell (1,1): "Documentos à Receber" and the mode.
QString spreadsheetTitle(Receivables::Mode mode);
// Row 3, and the fields of spreadsheetRows under each heading.
const QStringList &spreadsheetHeadings();
const QStringList &spreadsheetFields();
// A CPF or CNPJ as the sheet shows it: its dots, slashes and dashes taken out, then as
// "000.000.000-00" when it has fewer than 12 digits, else as "00.000.000/0000-00"; a text that is not a
// number stays as it is without those signs.
QString taxNumber(const QString &stored);

}  // namespace ReceivablesListing
