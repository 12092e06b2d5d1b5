#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

#include "production/core/schedules.h"

// The commands of the company proposal list that act on whole sales rather than on one record's fields:
// cancelling a proposal from a date, regenerating the installments of many sales, copying proposal
// numbers into the producers' ledger and the commission advance. Each takes the connection and its
// inputs, writes its audit rows and runs in transactions of its own; nothing here shows anything.
namespace ProposalList {

// ---- cancelling a proposal from a date ----

// The cancellation date typed as day/month/year ("31/05/2024"); empty when it is no date of the
// calendar, which the screen refuses with "Data Inválida!".
std::optional<QDate> typedDate(const QString &typed);

// Cancels sale `sale` from `date`, in one transaction: its open installments due on or after the date go
// (a settled installment is money received and stays), the sale takes status 8 with `date` as its
// cancellation date, and the audit row records it. *removed gets the number of installments removed.
bool cancelFrom(QSqlDatabase db, int sale, const QDate &date, int *removed, QString *error);

// ---- regenerating installments ----

// What happened to one sale of a regeneration run.
struct SaleRun {
  int sale = 0;
  QString proposal;
  Schedules::Outcome outcome;  // added, and the operator's name when its rule gave no amount
  QString skipped;             // why nothing was generated: not a health-plan sale, or no commission row of its product
  QString error;               // the database's message; nothing of this sale was written
};

struct RunSummary {
  int sales = 0;       // sales visited
  int added = 0;       // installments inserted
  int existing = 0;    // installments found stored already (another run's, or settled)
  int incomplete = 0;  // sales whose operator's rule stopped the schedule
  int skipped = 0;
  int failed = 0;
  QString lost;  // the message of a lost connection, which ends the run at the sale that met it
};

// Called after each sale: `done` of `total` sales visited.
using Progress = std::function<void(int done, int total, const SaleRun &run)>;

// Generates the missing installments of each sale in its own transaction: the company-plan schedule
// for line "01", the individual-plan one for lines "02" and "05" with installment 3's and the later
// installments' percentages from the product's commission row (a product without one is skipped).
// A sale that fails is rolled back and reported, and the run goes on with the next; a lost connection ends
// the run there (RunSummary::lost). Each sale's row is locked while its installments are read and written,
// so runs at two workstations at once, or a run beside a statement import, give the installments of one.
RunSummary regenerate(QSqlDatabase db, const QList<int> &sales, const Progress &progress = {});
// The same over `connections` connections to the server of `db` at once, for a command without a window:
// a run waits mostly on the server's answers, and another connection's work fills that time. Each sale
// still has a transaction of its own, sales of one operator and proposal go through one connection in
// their order, and `progress` is called on the calling thread in the order of `sales`.
RunSummary regenerateInParallel(QSqlDatabase db, const QList<int> &sales, int connections,
                                const Progress &progress = {});

// The health-plan sales (lines "01", "02", "05") with a proposal number and a start of cover that lack
// some installment of their schedule, in the order of their codes.
bool salesLackingInstallments(QSqlDatabase db, QList<int> *sales, QString *error);

// ---- the producers' ledger ----

// Copies each sale's proposal number into its ledger entries (conta_produtor with producao = the sale);
// sales without entries are passed over. *changed gets the number of entries changed.
bool copyProposalNumbers(QSqlDatabase db, int *changed, QString *error);

// What "Antecipar Comissão" does for the proposal on the screen, from its status, operator and company
// name: refuses a cancelled or declined proposal ("Proposta Cancelada ou Declinada"), does nothing for
// the operator "AMIL" or without a company name, and otherwise asks for confirmation.
enum class AdvanceStep { Refuse, Nothing, Ask };
AdvanceStep advanceStep(const QString &status, const QString &operatorName, const QString &companyName);

struct AdvanceOutcome {
  bool sellerCredited = false;   // the advance of installment 1 was posted (the sale had no ledger entry)
  bool centralCredited = false;  // the central relationship share was posted to producer 3
};

// The commission advance of sale `sale`, in one transaction, with the brokerage code of the login: when
// the sale has no ledger entry yet, a credit of its commissionable amount as installment 1
// ("ANTECIPAÇÃO PME") for its seller and producer; and when its supervisor is producer 75 or 21 and the
// share is not posted yet, 25 % of that amount to producer 3 ("COM. CENTRAL REL. GER. GERAL").
bool advanceCommission(QSqlDatabase db, int sale, AdvanceOutcome *outcome, QString *error);

inline constexpr int kCancelledStatus = 8;
inline constexpr int kCentralProducer = 3;

}  // namespace ProposalList
