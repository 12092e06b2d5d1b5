#pragma once

#include "common/report/registry.h"
#include "common/report/report.h"

#include <QString>

// The printed audit trail: one group per operator and date, a line per audit row, the period in the
// page header and the operation legend in the page footer. The rows need the columns of `rastro`.
namespace RastroReport {

// "Lengeda: A - Alteração   |    B - Baixa   | ..." as the footer prints it.
QString footerLegend();

Report::Definition definition(const QString &title);

// The title for the period as the user typed it: "Rastro no Período de 01/05/2024 à 31/05/2024".
QString title(const QString &initialDate, const QString &finalDate);

// The report "rastro", as the screen "Auditoria" filters and prints it: the period (--de, --ate), and
// optionally the operator, operation, routine, history, amount and remark. The screen fills the same
// values from its fields: the query is its grid's statement, the bands its printed report.
const Report::Declaration &declaration();
// The statement of the rows for the filters.
Report::Query query(const Report::Values &values);

}  // namespace RastroReport

// Registers the reports of the application core with the report runner.
void registerCoreReports();
