#pragma once

#include "common/report/registry.h"
#include "finance/core/payables.h"

// The two printed listings of the payables consultation ("Re&latório" of "Contas a Pagar"): the open bills
// of the consultation's mode and filters, and the bills paid in a payment period.
namespace PayablesReports {

// The report values of a consultation, and back.
Report::Values valuesOf(const Payables::Filter &filter);
Payables::Filter filterOf(const Report::Values &values);

// "pagar": the open-bills listing (no payment period).
const Report::Declaration &openReport();
// "pagar-pagos": the bills paid in the period.
const Report::Declaration &paidReport();

}  // namespace PayablesReports
