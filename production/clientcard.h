#pragma once

#include "common/report/registry.h"

// The Auto-insurance client's card: the page header with the product's name, date, time and page, and
// one block of the client's data. "ficha-cliente-auto" (--codigo of the client) prints it as "Relatório"
// of "Clientes Seguro Auto" does.
namespace ClientCard {

Report::Definition definition();
// The statement of the client's row of seguros_clientes.
Report::Query query(int code);
const Report::Declaration &declaration();

}  // namespace ClientCard

// Registers the reports of the sales production with the report runner.
void registerProductionReports();
