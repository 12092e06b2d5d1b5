#pragma once

#include <QString>

#include "commissions/core/ledger.h"
#include "common/report/report.h"

// The producer ledger's printed pieces: the statement of account, the payment report and the receipt.
// The rows are the ledger listing's columns (Ledger::listing).
namespace LedgerReports {

// Landscape A4 over the listed entries: "Extrato de Conta de <start> à <end>", the producer and bank,
// a line per entry with its stored running balance, the totals and the last balance. The opening balance
// is not printed: the first running balance already carries it.
Report::Definition statement(const QString &start, const QString &end, const QString &producer,
                             const Ledger::ProducerDetails &bank);

// Portrait A4 "Relatório - Recebimento" over the producer's debits of the period.
Report::Definition payments(const QString &paymentDate, const Ledger::ProducerDetails &producer);

// Portrait A4 receipt, one page; lay it out over one row.
Report::Definition receipt(const Ledger::Receipt &receipt);

}  // namespace LedgerReports
