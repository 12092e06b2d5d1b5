#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>

// Installment schedules of the health-plan sales: the receivable installments (docreceber rows) the
// brokerage expects from the operator for a sale, with the commission expected on each. The generators
// only add what is missing: an installment already stored for the sale (same operator, proposal and
// number) is never changed or replaced, so running them again is safe and settled installments stay as
// they are. A sale without a proposal number or a start of cover has no schedule: nothing is written.
namespace Schedules {

struct Outcome {
  int added = 0;     // installments inserted
  int existing = 0;  // installments of the schedule found stored already (by another run, or settled)
  bool complete =
      true;         // false when the rule gives no amount for an installment: `message` holds the operator's trade name
  QString message;  // text for the message box (the operator's trade name), empty when complete
};

// Company-plan schedule (line "01") of sale `sale`, read from `seguros` (operator, proposal, start of cover,
// commissionable amount). Adds only missing installments with their audit rows, on `db`, inside the CALLER's
// transaction (it neither begins nor commits). The sale's row is locked (FOR UPDATE) before its installments
// are read, so a generation, a settlement or a save of the same sale elsewhere waits for this transaction. A database error returns false with *error set (the caller rolls
// back); a rule that gives no amount is not an error: the rows added before stay and outcome->complete = false.
bool generateCompany(QSqlDatabase db, int sale, Outcome *outcome, QString *error);
// Individual-plan schedule (lines "02"/"05"), installments 3..24 with the given P3/P4 percentages.
bool generateIndividual(QSqlDatabase db, int sale, double p3, double p4, Outcome *outcome, QString *error);

// A sale's line of business ("01" company, "02" individual, "05" Adesão), product and proposal.
struct SaleLine {
  QString tipo;
  int product = 0;
  QString proposal;
};

// The same generators for a run over many sales: the statements are prepared once, the operators'
// commission tables and the bank account read once per generator, and the sales may be read ahead a
// few hundred to a statement. Keep it no longer than its connection.
class Generator {
 public:
  explicit Generator(QSqlDatabase db);
  ~Generator();
  Generator(const Generator &) = delete;
  Generator &operator=(const Generator &) = delete;

  bool company(int sale, Outcome *outcome, QString *error);
  bool individual(int sale, double p3, double p4, Outcome *outcome, QString *error);

  // Reads these sales ahead, so that a run spends its round trips on writing. What was read of a sale
  // serves its next generation only; the installments it holds are read at that generation, under its lock.
  bool readAhead(const QList<int> &sales, QString *error);
  // The sale's line, product and proposal; false with "Venda N não encontrada." or the server's text.
  bool describe(int sale, SaleLine *line, QString *error);

 private:
  struct Statements;
  std::unique_ptr<Statements> d;
};

// "Venda N não encontrada.": the message of a sale code that names no sale.
QString saleNotFound(int sale);

// The due date `monthsOn` months after `start`, on the day of `start`; day 28 in a month without that day.
QDate dueDate(const QDate &start, int monthsOn);
// Number of installments of a company sale of the operator with this trade name.
int companyInstallments(const QString &operatorName);
// The first and last installment of the individual-plan schedule.
inline constexpr int kIndividualFirst = 3;
inline constexpr int kIndividualLast = 24;

}  // namespace Schedules
