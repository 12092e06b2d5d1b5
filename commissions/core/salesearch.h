#pragma once

#include <QString>

#include "commissions/core/ledger.h"

// The sale list of the commission screens: the sale, its seller, insurer, product and insured, with the
// columns the grids show (nomesegurado, proposta, apelido, fantasia, nome, vlrcomissionado, com1 … com6,
// desccom, vendedor, produtor) and the codes the commands need, ordered by proposal.
namespace SaleSearch {

// The sales whose `column` (an alias-qualified column of the list, e.g. "S.proposta", "F.nome") equals
// the text, or holds it anywhere when `contains`; the text is bound, its wildcards taken as themselves.
Ledger::Statement where(const QString &column, const QString &text, bool contains);

}  // namespace SaleSearch
