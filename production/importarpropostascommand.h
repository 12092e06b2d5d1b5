#pragma once

#include <QStringList>
#include <QTextStream>

#include "app/config.h"

// velmora --importar-propostas --operadora FANTASIA --produto NOME --usuario NOME ARQUIVO
//
// Imports an operator's PME proposal spreadsheet as the screen "Importar Propostas PME" does: the
// progress goes to standard error when it is a terminal, the counts (proposals imported, sales and
// companies created, producers replaced) to standard output. The user's password comes from
// VELMORA_SENHA, else from the terminal. Returns 0 when every row was imported, 1 with the message on
// standard error when the file, the database or a row failed (the rows before that one stay), 2 for a
// wrong use.
int importProposalsCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err);
