#pragma once

#include <QString>

#include "commissions/core/reconciliation.h"
#include "common/report/registry.h"
#include "common/report/report.h"
#include "common/report/source.h"

// The commission reconciliation printed: a line per installment or unexpected payment, grouped by
// operator with its totals, then the totals per situation and the amount to recover.
namespace ReconciliationReport {

// The rows of the lines, by operator (the order of the lines within one operator kept).
Report::MapSource rowsOf(const Reconciliation::Result &result);

// Landscape A4 "Conciliação de Comissões" with the period and the operator in its header.
Report::Definition definition(const QString &period, const QString &operatorName);

// The reconciliation filter of the report values: --operadora (trade name), --de, --ate, --tolerancia,
// --situacao, --motivo, --repasse. False with the message for an operator not registered or a tolerance
// that is no amount or percentage.
bool filterOf(QSqlDatabase db, const Report::Values &values, Reconciliation::Filter *filter, QString *error);

// "conciliacao".
const Report::Declaration &declaration();

}  // namespace ReconciliationReport
