#pragma once

#include <QStringList>
#include <QTextStream>

#include "app/config.h"

// velmora --resumo --usuario NOME
//
// The management summary as text, as "Resumo Financeiro" shows it when opened: the date of the server,
// then one line per row of the blocks (receivables, payables, their shares and the position), per age band
// and per line of the money available. The user's password comes from VELMORA_SENHA, else the terminal;
// the user needs the right of the summary's menu entry. Returns 0 on success, 1 when the database failed or
// the user is refused (the message on standard error), 2 for a wrong use.
int summaryCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err);
