#pragma once

#include <QStringList>
#include <QTextStream>

#include "app/config.h"

// velmora --processar-financeiro --mes M --ano AAAA [--plano-contas] --usuario NOME
//
// The monthly processing of "Processamento Financeiro": every account's credits and debits of the month, and
// with --plano-contas the chart's, in one transaction. Prints per account the month's credits, debits and the
// balance at its end. Checks the right of Financeiro > Contas Corrente. Returns 0 on success, 1 with the message
// on standard error on failure (nothing changed), 2 for a wrong use.
int processFinanceCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err);
