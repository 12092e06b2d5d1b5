#pragma once

#include <QStringList>
#include <QTextStream>

#include "app/config.h"

// velmora --desfazer-importacao N --usuario NOME
//
// Undoes the statement import of batch N as "Desfazer Importação" of the statement screen does: its credits
// reversed, its installments put back as they were, the batch marked undone. A batch already undone is
// said and left alone. Needs the statement screen's right. Returns 0 on success, 1 with the message on
// standard error, 2 for a wrong use.
int undoImportCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err);
