#pragma once

#include <QSqlDatabase>
#include <QString>

// Installment schedules of the health-plan sales: the receivable installments (docreceber rows) the
// brokerage expects from the operator for a sale, with the commission expected on each. The generators
// only add what is missing: an installment already stored for the sale is never changed or replaced,
// so running them again is safe and settled installments stay as they are.
namespace Schedules {

struct Outcome {
  int added = 0;  // installments inserted
  bool complete =
      true;         // false when the rule gives no amount for an installment: `message` holds the operator's trade name
  QString message;  // text for the message box (the operator's trade name), empty when complete
};

// Company-plan schedule (line "01") of sale `sale`, read from `seguros` (operator, proposal, start of cover,
// commissionable amount). Adds only missing installments with their audit rows, on `db`, inside the CALLER's
// transaction (it neither begins nor commits). A database error returns false with *error set (the caller rolls
// back); a rule that gives no amount is not an error: the rows added before stay and outcome->complete = false.
bool generateCompany(QSqlDatabase db, int sale, Outcome *outcome, QString *error);
// Individual-plan schedule (lines "02"/"05"), installments 3..24 with the given P3/P4 percentages.
bool generateIndividual(QSqlDatabase db, int sale, double p3, double p4, Outcome *outcome, QString *error);

}  // namespace Schedules
