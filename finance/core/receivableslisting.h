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

}  // namespace ReceivablesListing
