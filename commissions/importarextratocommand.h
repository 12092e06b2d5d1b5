#pragma once

#include <QStringList>
#include <QTextStream>

#include "app/config.h"

// velmora --importar-extrato [--operadora F | --administradora A] --data dd/mm/aaaa [--conta D]
//                            [--pme] [--layout-antigo] [--analisar] [--reimportar] --usuario NOME ARQUIVO
//
// Imports a commission statement as "Baixar" of the statement screen does (or, with --analisar, reads it
// for the comparison with the sales' commissionable amounts): the operator's or administrator's layout,
// else the generic administrators' one; --pme and --layout-antigo are the screen's "PME" and unticked
// "Novo Layout"; --conta names the account credited by its description (the parameters' bank account by
// default). A file imported before (in a batch not undone) is refused unless --reimportar. Prints the
// groups per outcome, the number of credits and their total, and the batch's number. Returns 0 on success,
// 1 with the message on standard error, 2 for a wrong use.
int importStatementCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err);
