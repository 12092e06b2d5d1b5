#pragma once
// The operators' commission statements: where each layout keeps its values, how its lines are grouped,
// matched to a sale and settled, and the commission rule of each family of layouts. A layout is data;
// the import (statementimport.h) runs every layout the same way.

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

#include "common/money.h"

namespace Statement {

// Codes and dates of this installation that the rules name.
namespace Builtin {
// Operators of the AFFIX and ALTER administrators' sales, each with its credited installments.
inline constexpr int kAdmOperatorFirstTwo = 48;  // installment 1 at 50 %, installment 2 at 10 %
inline constexpr int kAdmOperatorThirty = 54;    // installment 1 at 30 %
inline constexpr int kAdmOperatorTwenty = 47;    // installment 1 at 20 %
// The GEAP SAUDE producer paid from the third installment on (at 3 %) when it has lifelong commission.
inline constexpr int kGeapLifelongProducer = 1015;
inline constexpr double kGeapLifelongPercent = 3;
// HUMANA's two group contracts: installments 1 to 5 at the sale's percentage, then 2.5 %.
inline const QStringList kHumanaGroupContracts{QStringLiteral("MAHSPJ152503"), QStringLiteral("MAHSPJ146607")};
inline constexpr double kHumanaGroupLaterPercent = 2.5;
// HUMANA's other sales: lifelong 1.5 % from the sixth installment for sales effective before this day,
// 1 % from the fifth for sales effective on or after the other.
inline const QDate kHumanaLifelongBefore{2024, 7, 1};
inline constexpr double kHumanaLifelongPercent = 1.5;
inline const QDate kHumanaFifthOnOrAfter{2026, 1, 1};
inline constexpr double kHumanaFifthPercent = 1;
}  // namespace Builtin

// What a commission rule sees of the matched sale.
struct Sale {
  int codigo = 0;
  QString tipo;  // line of business, "01" PME
  int segurado = 0;
  double com[6] = {};  // the producer's percentage of installments 1 to 6
  int pagarvital = 0;
  QString proposta;
  QString contrato;
  int seguradora = 0;
  int vendedor = 0;
  int produtor = 0;
  QDate efetivacao;
  int administradora = 0;
  Money vlrcomissionado;
  QString apelido;        // the seller's
  QString nomeSegurado;   // the insured's
  int produtorVital = 0;  // the producer's fornecedores.pagarvital

  double percent(int installment) const { return installment >= 1 && installment <= 6 ? com[installment - 1] : 0; }
};

// One group of statement lines as the rule takes it.
struct RuleInput {
  const Sale &sale;
  int installment = 0;
  Money base;         // summed base amount
  Money paid;         // summed paid amount
  QString key;        // the statement's key after clean-up
  Money operatorFee;  // the chosen operator's clientes.taxaInd
};

// A credit the rule grants: the percentage written beside it, its base and the amount, in whole centavos.
struct Credit {
  double percent = 0;
  Money base;
  Money amount;
  Money discount;
};

using Rule = std::optional<Credit> (*)(const RuleInput &);

enum class Grouping { Key, KeyInstallment, KeyPrefixInstallment };
enum class Match { AdministratorProposal, InsurerContract, InsurerProposalOrContract, InsurerPrefix, AnyProposal };
enum class Settlement { Replacement, LookupByNf, LookupByDoc, None };
enum class DateOrder { DayMonthYear, YearMonthDay };

// Cell columns from 1; 0 where the layout reads nothing. The base may be the sum of two cells.
struct Cells {
  int firstRow = 2;
  int key = 0;
  int date = 0;
  int installment = 0;
  int base = 0;
  int base2 = 0;
  int paid = 0;
  int name = 0;
};

struct Layout {
  QString name;  // audit "Baixar " + name
  Cells cells;
  std::optional<Cells> analysis;  // the analysis read's cells; none: the layout has no analysis read
  QString (*cleanKey)(const QString &key) = nullptr;  // nullptr: the key as read, trimmed
  bool analysisLooksUpRawKey = false;                 // the analysis finds the sale by the key before clean-up
  int nameWidth = 50;
  DateOrder dateOrder = DateOrder::DayMonthYear;
  QString initialOutcome;
  Grouping grouping = Grouping::KeyInstallment;
  bool dropZeroBase = false;         // lines without base amount are not kept
  bool dropZeroPaid = false;         // only lines with a paid amount above 0 are kept
  bool sumPaid = true;               // false: a group's paid amount is its first line's
  bool skipKeyWithoutBlank = false;  // a key cell without a blank holds no line of its own
  Match match = Match::InsurerProposalOrContract;
  QString noSale;  // final outcome of a group without sale
  Settlement settlement = Settlement::Replacement;
  bool earlierCreditPerProducer = false;  // the earlier credit must also be the sale producer's
  bool auditCredits = true;
  bool auditPaidAmount = false;  // the credit's audit row carries the paid amount instead of the base
  int auditFileWidth = 60;       // characters of the file name in the reading's audit row; 0: whole
  Rule rule = nullptr;
};

// Outcomes written into retorno.obs.
namespace Outcome {
inline const QString kCredited = QStringLiteral("COM.GERADA");
inline const QString kNoCommission = QStringLiteral("SEM COMISSÃO");
inline const QString kEarlierCredit = QStringLiteral("COM. JÁ GERADA");
inline const QString kNotFound = QStringLiteral("N LOC");
inline const QString kNotFoundSecond = QStringLiteral("NÃO LOC.");
// A group whose base or paid amount is negative: the operator takes a payment back.
inline const QString kReversal = QStringLiteral("ESTORNO");
// Appended when the sale's installment was already settled from elsewhere and was left as it was.
inline const QString kSettlementKept = QStringLiteral(" (BAIXA MANTIDA)");
}  // namespace Outcome

// The layout of an insurer or operator by its trade name (HUMANA in its current or former layout,
// HAPVIDA by its PME or individual key column); none for an operator without a layout.
std::optional<Layout> insurerLayout(const QString &fantasia, bool pme = false, bool newHumana = true);
// The layout of a plan administrator by its name (QUALICORP, AFFIX, ALTER); none otherwise.
std::optional<Layout> administratorLayout(const QString &nome);
// The generic administrators' layout, read with neither an operator nor an administrator.
Layout genericLayout();

// The sub-folder of the statements' folder that holds an operator's or administrator's statements;
// empty for a name without one.
QString insurerFolder(const QString &fantasia);
QString administratorFolder(const QString &nome);

// The rules, one per family of layouts; public so that their edges are tested directly.
namespace Rules {
// The sale's own percentage for the installment on `base`, less `deduction`: what the layouts that pay the
// sale's percentage grant, and what a manual settlement credits for one installment.
Credit saleShare(const Sale &sale, int installment, Money base, Money deduction = {});
std::optional<Credit> firstInstallment(const RuleInput &in);         // QUALICORP
std::optional<Credit> byAdministratorOperator(const RuleInput &in);  // AFFIX, ALTER
std::optional<Credit> paidLessFee(const RuleInput &in);              // UNIHOSP
std::optional<Credit> humana(const RuleInput &in);
std::optional<Credit> geap(const RuleInput &in);
std::optional<Credit> upToThird(const RuleInput &in);              // SUL AMERICA, CNU
std::optional<Credit> upToFourthWithPercent(const RuleInput &in);  // HAPVIDA
std::optional<Credit> pmeUpToFourth(const RuleInput &in);          // MEDPLAN
std::optional<Credit> upToThirdWithPercent(const RuleInput &in);   // generic administrators
}  // namespace Rules

}  // namespace Statement
