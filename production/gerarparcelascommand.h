#pragma once

#include <QStringList>
#include <QTextStream>

#include "app/config.h"

// velmora --gerar-parcelas [--venda N]... --usuario NOME
//
// Generates the missing installments of the health-plan sales, as F5 of the proposal list does: of the
// sales named with --venda, else of every company and individual sale that lacks some, one transaction
// per sale. Prints per sale the installments added or the operator's message, then a summary; the
// progress goes to standard error when it is a terminal. The user's password comes from VELMORA_SENHA,
// else from the terminal. Returns 0 on success, 1 when the database or a sale failed (the messages on
// standard error), 2 for a wrong use.
int generateInstallmentsCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out,
                                QTextStream &err);
