/*
 * Two single-statement updates of a product row found by codigo, each running directly without an
 * audit row; the active flag is stored as "S" or "N".
 */
#include "registries/core/produtocommands.h"

#include <QVariant>

namespace ProdutoCommands {

bool setCommission(int codigo, double comissao, QString *error, QSqlDatabase db) {
  return execBound(db, QStringLiteral("update produtos set comissao = ? where codigo = ?"), {comissao, codigo}, error);
}

bool setActive(int codigo, bool active, QString *error, QSqlDatabase db) {
  return execBound(db, QStringLiteral("update produtos set ativo = ? where codigo = ?"),
                   {active ? QStringLiteral("S") : QStringLiteral("N"), codigo}, error);
}

}  // namespace ProdutoCommands
