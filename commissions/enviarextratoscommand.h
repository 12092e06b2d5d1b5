#pragma once

#include <QStringList>
#include <QTextStream>

#include "app/config.h"

// velmora --enviar-extratos --de dd/mm/aaaa --ate dd/mm/aaaa [--repasse APELIDO]... --usuario NOME
//
// E-mails the statement of account of the period, as "E-mail" of "Conta do Vendedor" does, to each named
// producer, or to every producer with entries in the period: one message each, through the [email]
// settings of velmora.ini. Prints one line per producer: "enviado", "sem e-mail", "sem lançamentos no
// período" or the failure with the server's words. Returns 0 when none failed, 1 when any did (or the
// command could not start, its message on standard error), 2 for a wrong use.
int sendStatementsCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err);
