#pragma once
// The production listings of the health-plan and Auto/RE/Consórcio/Vidas sales: sale by sale
// ("Analítico") and per operator ("Sintético", with a chart of the amounts on its last page), as the
// report screens preview them and `velmora --relatorio` writes them.
//
//   producao-pme, producao-pme-operadora                  TFrmPlanoSaudeEmpRel
//   producao-individual, producao-individual-operadora    TFrmPlanoSaudeIndRel
//   producao-auto-re, producao-auto-re-seguradora         TFrmSegurosAutoRel

#include "common/report/registry.h"
#include "common/report/report.h"
#include "reports/core/productionquery.h"

namespace ProductionListings {

// The report of a kind and mode, by its registered name.
const Report::Declaration &declaration(ProductionQuery::Kind kind, bool perOperator);

// The filter the command line's values give: --de/--ate the period of --opcao (producao, efetivacao, or
// cadastro for the individual sale-by-sale report), and the names as typed.
ProductionQuery::Filter filterOf(ProductionQuery::Kind kind, const Report::Values &values);

// The bands of the sale-by-sale and the per-operator reports, titled after the filter.
Report::Definition saleDefinition(const ProductionQuery::Filter &filter);
Report::Definition perOperatorDefinition(const ProductionQuery::Filter &filter);

// The report over the filter as the screens give it (their three periods at once): its bands and rows.
// False with the message the screen shows.
bool prepare(const ProductionQuery::Filter &filter, bool perOperator, QSqlDatabase db, Report::Definition *report,
             Report::MapSource *rows, QString *error);

}  // namespace ProductionListings

// Registers the production listings with the report runner.
void registerProductionListingReports();
