#pragma once

#include <QString>

#include "commissions/core/ledger.h"
#include "common/report/registry.h"
#include "common/report/report.h"

// The producer ledger's printed pieces: the statement of account, the payment report and the receipt.
// The rows are the ledger listing's columns (Ledger::listing).
namespace LedgerReports {

// The page footer of the commissions' reports: the product's name, "Data/Hora:" and "Pág:".
void pageFooter(Report::Definition &r);

// Landscape A4 over the listed entries: "Extrato de Conta de <start> à <end>", the producer and bank,
// a line per entry with its stored running balance, the totals and the last balance. The opening balance
// is not printed: the first running balance already carries it.
Report::Definition statement(const QString &start, const QString &end, const QString &producer,
                             const Ledger::ProducerDetails &bank);

// Portrait A4 "Relatório - Recebimento" over the producer's debits of the period.
Report::Definition payments(const QString &paymentDate, const Ledger::ProducerDetails &producer);

// How a receipt page differs between its issuers.
struct ReceiptStyle {
  double bodySize = 12;
  Report::Align placeAlign = Report::Align::Right;
};
// Portrait A4 receipt, one page: title and value, the justified body, the signature line with the signer
// and the signer's document, the place and date. Lay it out over one row.
Report::Definition receiptPage(const Receipts::Printed &receipt, const ReceiptStyle &style = {});
// The producer ledger's receipt: the producer signs under "CPF: " and the masked digits.
Report::Definition receipt(const Ledger::Receipt &receipt);

// The ledger filter of the report values: --de, --ate (the period when both are given), --repasse (the
// producer's code), --segurado, --seguradora (the insurer's code), --historico, --proposta, --apolice.
Ledger::Filter filterOf(const Report::Values &values);

// "extrato-produtor": the statement of account as "Extrato" of "Conta do Vendedor" prints the listing;
// with a producer, the running balances its filter stores are worked out in the rows (nothing written).
const Report::Declaration &statementReport();
// "recibo-produtor": issues the producer's receipt as "Recibo" of "Conta do Vendedor" does (the next
// number with its audit row) and prints it.
const Report::Declaration &receiptReport();
// "recebimento-produtor": "Relatório - Recebimento", the producer's debits of the period.
const Report::Declaration &paymentsReport();

}  // namespace LedgerReports

// Registers the reports of the commissions folder with the report runner.
void registerCommissionReports();
