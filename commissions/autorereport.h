#pragma once

#include <QString>

#include "common/report/registry.h"
#include "common/report/report.h"

// "comissao-auto-re": the Auto/RE/Consórcio/Vidas commission report, as "Visualizar" of its screen
// previews it: the sales of one line of business sold in the period (--de, --ate, --ramo, optionally
// --seguradora by trade name), each with its commission and the split of it. Running it first rewrites
// the listed sales' first-installment rate from the seller commission table (audited).
namespace AutoReReport {

inline const QString kCaption = QStringLiteral("Relatório de Comissão Auto/RE/Consórcio/Vidas");

// Landscape A4: the title centred, the column headings between two rules, one line per sale, the
// count and the totals, the product name, date, time and page at the foot.
Report::Definition definition(const QString &title);

const Report::Declaration &declaration();

}  // namespace AutoReReport
