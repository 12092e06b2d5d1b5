#pragma once

#include <QStringList>
#include <QTextStream>

#include "app/config.h"

// velmora --fechar-periodo dd/mm/aaaa --usuario NOME
// velmora --reabrir-periodo --usuario NOME
//
// Sets the date up to which the books are closed, as "Fechar Período" of the parameters screen does: a
// later date closes further, an earlier one reopens down to it; --reabrir-periodo reopens them all. Needs
// the parameters screen's right at level 5; the change is audited. Prints the period as it stands.
// Returns 0 on success, 1 with the message on standard error, 2 for a wrong use.
int closePeriodCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err);
