#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>

#include "commissions/core/ledger.h"
#include "common/money.h"

// Correcting a sale's commission percentages (com1 … com6) and its commission discount (desccom) after
// it was entered, and the two bulk commands that fill in the missing ones. Each command that writes is
// one transaction with its audit row.
namespace SaleCommissions {

// How the search text picks the sales: the proposal as typed, or the text anywhere in the insured's
// name or the seller's short name.
enum class SearchBy { Proposal, Name, Seller };

inline constexpr int kInstallments = 6;

// The sale list of the screen (see SaleSearch), ordered by proposal.
Ledger::Statement search(SearchBy by, const QString &text);

struct Percentages {
  std::array<double, kInstallments> com{};
  Money desccom = {};
};

// Reads the typed fields: a blank percentage is 0, the discount must be filled, and a text that is no
// number is refused. False with the message in *error.
bool read(const QStringList &com, const QString &desccom, Percentages *out, QString *error);

// "Com.: 10/5/0/0/0/0 Desc.: 0,00": the values as the audit row quotes them before a change (the new
// ones follow without the first label: "… -> 20/5/0/0/0/0 Desc.: 15,00").
QString describe(const Percentages &p);

// "Atualizar": writes the percentages and the discount into the sale, with an audit row quoting the old
// and the new values.
bool update(QSqlDatabase db, int sale, const Percentages &p, QString *error);

// F12: the PME sales (tipo '01') without a first percentage (com1 null; 0 counts as set) of the insurers
// below get com1 … com3 by insurer; sales of other insurers are left. *changed is the number of sales.
struct PmeRule {
  QList<int> insurers;
  double com1, com2, com3;
};
const QList<PmeRule> &pmeRules();
bool fillPmePercentages(QSqlDatabase db, int *changed, QString *error);

// F11: the sales of line '01' get their insurer's PME fee as discount, those of line '02' its
// individual fee, when either fee of the insurer is above 0; a fee not above 0 gives 0. Other lines and
// insurers without fees are left. *changed is the number of sales the statements touched.
bool fillDiscounts(QSqlDatabase db, int *changed, QString *error);

}  // namespace SaleCommissions
