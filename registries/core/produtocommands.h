#pragma once

#include <QSqlDatabase>
#include <QString>

#include "data/connection.h"

// The products registry's quick changes from its list: the commission percentage and whether a product
// is still offered. On failure *error holds the server's text.
namespace ProdutoCommands {

bool setCommission(int codigo, double comissao, QString *error, QSqlDatabase db = programDatabase());
// "S" offered, "N" no longer.
bool setActive(int codigo, bool active, QString *error, QSqlDatabase db = programDatabase());

}  // namespace ProdutoCommands
