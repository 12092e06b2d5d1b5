/*
 * Builds the sale list query of the commission screens: a fixed select that joins each sale to its
 * seller, insurer, product and insured, followed by one where condition and the order by proposal.
 */
#include "commissions/core/salesearch.h"

#include "data/likepattern.h"

namespace SaleSearch {

namespace {

const QString kColumns = QStringLiteral(
    "select S.codigo, S.tipo, S.segurado, S.produto, S.com1, S.com2, S.com3, S.com4, S.com5, S.com6, S.desccom, "
    "S.vlrcomissionado, S.proposta, S.contrato, S.seguradora, S.vendedor, S.produtor, S.status_prop, S.producao, "
    "S.efetivacao, V.apelido, C.fantasia, P.nome, F.nome as nomesegurado "
    "from seguros S join fornecedores V on V.codigo = S.vendedor join clientes C on C.codigo = S.seguradora "
    "join produtos P on P.codigo = S.produto join seguros_clientes F on F.codigo = S.segurado ");

}  // namespace

Ledger::Statement where(const QString &column, const QString &text, bool contains) {
  // The column name is pasted into the SQL, so callers pass fixed names, as search does. Only the
  // text is bound: as a LIKE pattern when contains is set, else for plain equality.
  if (contains)
    return {kColumns + QStringLiteral("where ") + LikePattern::condition(column) + QStringLiteral(" order by S.proposta"),
            {LikePattern::contains(text)}};
  return {kColumns + QStringLiteral("where ") + column + QStringLiteral(" = ? order by S.proposta"), {text}};
}

}  // namespace SaleSearch
