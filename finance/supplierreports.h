#pragma once

#include "common/report/registry.h"
#include "finance/core/supplierlisting.h"

// The supplier and producer listing's layouts: the sheet of one supplier ("&Ficha"), the addresses
// ("&Analítico") and the telephones with the company each passes through ("&Sintético").
namespace SupplierReports {

enum class Layout { Sheet, Analytic, Synthetic };

// The report values of the screen's choices; `shown` is the supplier shown on the registry (0: none).
Report::Values valuesOf(Layout layout, const SupplierListing::Filter &filter, const QString &nickname, int shown);

// "fornecedores".
const Report::Declaration &declaration();

}  // namespace SupplierReports
