#pragma once

#include <QStringList>
#include <QTextStream>

#include "app/config.h"

// velmora --pagar-repasses --de dd/mm/aaaa --ate dd/mm/aaaa --data-pagamento dd/mm/aaaa [--operadora F]
//                          [--repasse APELIDO] [--antecipacao | --nao-antecipacao] [--simular] --usuario NOME
//
// The producers' payment run of "Pagamento Vendedores": for every producer with entries in the period (of
// the insurer, of the producer named) whose unpaid balance is positive, the debit in its account, the cash
// outflow and the audit row; the same payment date run again replaces that date's payments. Prints per
// producer the amount paid or why it is not paid, then the total; --simular works it out and writes
// nothing. Returns 0 on success, 1 with the message on standard error, 2 for a wrong use.
int payProducersCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err);
