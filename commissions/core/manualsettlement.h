#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include "commissions/core/ledger.h"
#include "common/money.h"

// Settling or advancing one installment of a sale by hand: the producer's credit by the sale's percentage
// for that installment, the receivable settled with its cash-flow credit, or only its origin document for
// an advance. Each command is one transaction over the locked sale.
namespace ManualSettlement {

// How the search text picks the sales.
enum class SearchBy { Proposal, Name, Contract };

using Statement = Ledger::Statement;

// The sales listed: the grid's columns (nomesegurado, proposta, apelido, fantasia, nome, vlrcomissionado,
// com1 … com6, desccom, vendedor, produtor) and the codes the commands need, ordered by proposal.
Statement search(SearchBy by, const QString &text);

// The highest installment with a percentage column of its own.
inline constexpr int kLastInstallment = 6;

enum class Command {
  Settle,   // "Baixar": credit, the receivable settled and its cash entry
  Advance,  // "Antecipar Comissão": credit described as an advance; the receivable stays open
  Pay,      // "Pagar Comissão": the same, described as a payment
};

struct Request {
  Command command = Command::Settle;
  int sale = 0;  // seguros.codigo
  int installment = 0;
  Money amount = {};     // the installment amount typed, the commission base
  QString account = {};  // contascorrente.conta, empty when none was found
  QDate received = {};   // "Data Recto."
  QString invoice = {};  // "Nº da Fatura"
  QDate today = QDate::currentDate();
};

struct Result {
  bool credited = false;       // a ledger credit was written
  bool earlierCredit = false;  // the installment had been credited before: no second credit
  Money credit = {};
  bool receivableFound = false;
};

// Runs one command whole or not at all. An installment already settled is not settled again (its money
// was booked once); an installment outside 1 to 6 and a sale without proposal are refused. *error holds
// the message to show.
bool run(QSqlDatabase db, const Request &request, Result *result, QString *error);

}  // namespace ManualSettlement
