#pragma once

#include "common/report/registry.h"
#include "finance/core/receivables.h"

// The outputs of the receivables consultation ("Re&latório" of "Contas a Receber"): the landscape listing
// of the documents with their sales, the listing broken by insurer with a subtotal per insurer, the
// totals per insurer, and the spreadsheet export. All take the consultation's mode and filters.
namespace ReceivablesReports {

// The report values of a consultation, and back.
Report::Values valuesOf(const Receivables::Filter &filter);
Receivables::Filter filterOf(const Report::Values &values);

// "receber": the landscape listing.
const Report::Declaration &listingReport();
// "receber-seguradora": the listing broken by insurer.
const Report::Declaration &byInsurerReport();
// "receber-agrupado": one line per insurer with its net amount ("Agrupar/Seguradora").
const Report::Declaration &insurerTotalsReport();
// "receber-planilha": the consultation with its sales' data, as the spreadsheet export writes it ("Excel").
const Report::Declaration &spreadsheetReport();

// "Excel": the consultation written into a copy of "base.xlsx" (title in cell (1,1), headings in row 3, a
// row per document from row 4), saved and opened; *message says where. False with the server's text;
// throws Spreadsheet::Error when the template is missing or the copy cannot be saved.
bool exportSpreadsheet(const Receivables::Filter &filter, QString *message, QString *error,
                       const QString &templateFolder = {}, const QString &exportFolder = {});

}  // namespace ReceivablesReports
