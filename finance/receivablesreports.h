#pragma once

#include "common/report/registry.h"
#include "finance/core/receivables.h"

// The two printed layouts of the receivables consultation ("Re&latório" of "Contas a Receber"): the
// landscape listing of the documents with their sales, and the listing broken by insurer with a subtotal
// per insurer. Both take the consultation's mode and filters.
namespace ReceivablesReports {

// The report values of a consultation, and back.
Report::Values valuesOf(const Receivables::Filter &filter);
Receivables::Filter filterOf(const Report::Values &values);

// "receber": the landscape listing.
const Report::Declaration &listingReport();
// "receber-seguradora": the listing broken by insurer.
const Report::Declaration &byInsurerReport();

}  // namespace ReceivablesReports
