#pragma once

#include "commissions/core/receipts.h"
#include "common/report/registry.h"

// "recibo": a receipt for money received or paid, issued as "Confirmar" of the receipt screen issues it
// (the next number, its audit row and, for full finance rights, the cash entry) and printed.
namespace ReceiptReport {

// The finance receipt's page: the body in 14 points, place and date centred.
Report::Definition page(const Receipts::Printed &receipt);
const Report::Declaration &declaration();

}  // namespace ReceiptReport

// Registers the reports of the finance folder with the report runner.
void registerFinanceReports();
