/*
 * Builds each statement Layout as plain data (cell columns, key clean-up, grouping, matching,
 * settlement) and supplies the commission Rule that each layout points at. insurerLayout and
 * administratorLayout compare the trimmed, upper-cased name exactly or by prefix and return none
 * for any other name, while genericLayout serves when neither applies. A Rule turns one group
 * (installment, summed base and paid, cleaned key, matched sale) into a Credit, or none when
 * nothing is due; most rules end in saleShare, the sale's own percentage for the installment. The
 * folder functions map the same names to statement sub-folders.
 */
#include "commissions/core/statementlayouts.h"

namespace Statement {

namespace {

// A fixed percentage with no discount, independent of the sale's percentages: at(50, 200.00)
// credits 100.00.
std::optional<Credit> at(double percent, Money base) {
  return Credit{percent, base, Money::percentOf(base, percent), {}};
}

// percent() gives 0 outside installments 1 to 6, so such a group gets a credit at 0 % here, not
// none.
std::optional<Credit> salePercent(const RuleInput &in) { return Rules::saleShare(in.sale, in.installment, in.base); }

// A key beginning "ODC" carries the contract in its characters 4 to 13.
QString unihospKey(const QString &key) {
  // mid(3, 10) takes characters 4 to 13, then trims: "ODC0001234567XYZ" gives "0001234567". Any
  // other key is only trimmed.
  return key.startsWith(QLatin1String("ODC")) ? key.mid(3, 10).trimmed() : key.trimmed();
}
// A key shorter than eleven characters is kept whole, then trimmed.
QString firstElevenKey(const QString &key) { return key.left(11).trimmed(); }
// "12345 - NOME": the proposal is the text before the first blank.
QString beforeBlankKey(const QString &key) {
  // Without a blank the key is returned as it is; "12345 - NOME" gives "12345".
  const qsizetype blank = key.indexOf(u' ');
  return blank < 0 ? key : key.left(blank);
}

// Each layout picks one of these two texts as its noSale outcome.
const QString kNLoc = Outcome::kNotFound;
const QString kNaoLoc = Outcome::kNotFoundSecond;

// The shape shared by the administrators: a group is the key alone with its installments together,
// zero-base lines are dropped, the sale is found by administrator proposal, and settlement
// replaces. Callers may still change fields, as QUALICORP does with auditFileWidth.
Layout administrator(const QString &name, const Cells &cells, Rule rule) {
  Layout l;
  l.name = name;
  l.cells = cells;
  l.grouping = Grouping::Key;
  l.dropZeroBase = true;
  l.match = Match::AdministratorProposal;
  l.noSale = kNLoc;
  l.settlement = Settlement::Replacement;
  l.rule = rule;
  return l;
}

}  // namespace

namespace Rules {

// The deduction comes off after the percentage and is kept as the discount. With com[1] = 10,
// installment 2, base 500.00 and deduction 5.00, the credit is 10 %, amount 45.00, discount 5.00.
// The result is never none.
Credit saleShare(const Sale &sale, int installment, Money base, Money deduction) {
  const double percent = sale.percent(installment);
  return {percent, base, Money::percentOf(base, percent) - deduction, deduction};
}

std::optional<Credit> firstInstallment(const RuleInput &in) {
  // QUALICORP credits installment 1 only.
  if (in.installment != 1) return std::nullopt;
  return salePercent(in);
}

// The rate follows the sale's seguradora, not its percentages: kAdmOperatorFirstTwo with
// installment 2 on 300.00 credits 30.00. Installment 3 gets none, and so does any other operator.
std::optional<Credit> byAdministratorOperator(const RuleInput &in) {
  const int n = in.installment;
  switch (in.sale.seguradora) {
    case Builtin::kAdmOperatorFirstTwo:
      if (n == 1) return at(50, in.base);
      if (n == 2) return at(10, in.base);
      return std::nullopt;
    case Builtin::kAdmOperatorThirty:
      return n == 1 ? at(30, in.base) : std::nullopt;
    case Builtin::kAdmOperatorTwenty:
      return n == 1 ? at(20, in.base) : std::nullopt;
    default:
      return std::nullopt;
  }
}

// The amount is taken on the paid sum, while the base is only recorded beside it. The operator fee
// comes off only on installment 2, only when it is above zero and only for a sale whose tipo is
// not "01". With p = 20, paid 400.00 and fee 15.00, the amount is 65.00 and the discount 15.00.
std::optional<Credit> paidLessFee(const RuleInput &in) {
  const int n = in.installment;
  const double p = in.sale.percent(n);
  // Installments above 4, or a sale percentage of 0 or less, get none.
  if (n > 4 || p <= 0) return std::nullopt;
  Money fee;
  if (n == 2 && in.operatorFee > Money() && in.sale.tipo != QLatin1String("01")) fee = in.operatorFee;
  return Credit{p, in.base, Money::percentOf(in.paid, p) - fee, fee};
}

std::optional<Credit> humana(const RuleInput &in) {
  const int n = in.installment;
  // The group contracts are recognised by the key's first twelve characters.
  if (Builtin::kHumanaGroupContracts.contains(in.key.left(12))) {
    if (n <= 5) return salePercent(in);
    return at(Builtin::kHumanaGroupLaterPercent, in.base);
  }
  // An invalid effective date sets both date flags false, so such a sale is paid only through
  // installment 5, at its own percentage.
  const QDate &effective = in.sale.efetivacao;
  const bool producerLifelong = in.sale.produtorVital > 0;
  const bool before = effective.isValid() && effective < Builtin::kHumanaLifelongBefore;
  const bool fromFifthDay = effective.isValid() && effective >= Builtin::kHumanaFifthOnOrAfter;
  // Installments up to 5 always qualify. From the sixth on, a sale qualifies only when its
  // producer has lifelong commission and either pagarvital is set with the effective date before
  // kHumanaLifelongBefore, or the effective date is on or after kHumanaFifthOnOrAfter.
  const bool qualifies = (n >= 6 && producerLifelong && in.sale.pagarvital > 0 && before) ||
                         (n >= 5 && producerLifelong && fromFifthDay) || n <= 5;
  if (!qualifies) return std::nullopt;
  // Checked before the fifth-installment rate. An installment 7 of 1000.00 that qualifies through
  // the earlier date credits 1.5 %, 15.00.
  if (n >= 6 && before) return at(Builtin::kHumanaLifelongPercent, in.base);
  if (n >= 5 && fromFifthDay) return at(Builtin::kHumanaFifthPercent, in.base);
  return salePercent(in);
}

std::optional<Credit> geap(const RuleInput &in) {
  // Installments 1 and 2 are paid at the sale's percentage. From 3 on, only kGeapLifelongProducer
  // with lifelong commission is paid, at 3 %.
  if (in.installment < 3) return salePercent(in);
  if (in.sale.produtor == Builtin::kGeapLifelongProducer && in.sale.produtorVital > 0)
    return at(Builtin::kGeapLifelongPercent, in.base);
  return std::nullopt;
}

// From installment 4 on, none.
std::optional<Credit> upToThird(const RuleInput &in) { return in.installment <= 3 ? salePercent(in) : std::nullopt; }

std::optional<Credit> upToFourthWithPercent(const RuleInput &in) {
  // A zero percentage gives none, not a zero credit.
  return in.installment <= 4 && in.sale.percent(in.installment) > 0 ? salePercent(in) : std::nullopt;
}

std::optional<Credit> pmeUpToFourth(const RuleInput &in) {
  // A PME sale (tipo "01") is paid through installment 4, any other through 3.
  const int last = in.sale.tipo == QLatin1String("01") ? 4 : 3;
  return in.installment <= last ? salePercent(in) : std::nullopt;
}

std::optional<Credit> upToThirdWithPercent(const RuleInput &in) {
  // Like upToThird, but a zero percentage gives none.
  return in.installment <= 3 && in.sale.percent(in.installment) > 0 ? salePercent(in) : std::nullopt;
}

}  // namespace Rules

std::optional<Layout> administratorLayout(const QString &nome) {
  // Trimmed and upper-cased, so " affix" finds AFFIX and the layout is named "AFFIX".
  const QString name = nome.trimmed().toUpper();
  if (name == QLatin1String("QUALICORP")) {
    Layout l =
        administrator(QStringLiteral("QUALICORP"),
                      {.firstRow = 2, .key = 2, .date = 3, .installment = 22, .base = 16, .paid = 20, .name = 12},
                      Rules::firstInstallment);
    l.auditFileWidth = 65;
    return l;
  }
  if (name == QLatin1String("AFFIX") || name == QLatin1String("ALTER"))
    return administrator(name, {.firstRow = 2, .key = 6, .date = 9, .installment = 11, .base = 14, .paid = 17},
                         Rules::byAdministratorOperator);
  return std::nullopt;
}

std::optional<Layout> insurerLayout(const QString &fantasia, bool pme, bool newHumana) {
  // HUMANA, HAPVIDA, MEDPLAN and CNU match by prefix, the rest exactly. Fields left unset keep the
  // Layout defaults: key and installment grouping, proposal-or-contract match and replacement
  // settlement.
  const QString name = fantasia.trimmed().toUpper();
  Layout l;
  if (name == QLatin1String("UNIHOSP")) {
    l.name = QStringLiteral("UniHosp");
    l.cells = {.firstRow = 10, .key = 2, .date = 9, .installment = 6, .base = 14, .paid = 15};
    l.analysis = l.cells;
    l.cleanKey = unihospKey;
    // The analysis read uses the same cells but looks the sale up by the key with its "ODC" prefix
    // intact.
    l.analysisLooksUpRawKey = true;
    l.initialOutcome = QStringLiteral("OK");
    l.match = Match::InsurerContract;
    l.noSale = kNLoc;
    l.settlement = Settlement::LookupByNf;
    l.auditPaidAmount = true;
    l.rule = Rules::paidLessFee;
  } else if (name.startsWith(QLatin1String("HUMANA"))) {
    l.name = QStringLiteral("Humana");
    l.cells = newHumana
                  ? Cells{.firstRow = 2, .key = 1, .date = 10, .installment = 8, .base = 12, .paid = 13, .name = 2}
                  : Cells{.firstRow = 2, .key = 10, .date = 19, .installment = 22, .base = 25, .paid = 28, .name = 14};
    l.analysis = l.cells;
    l.noSale = kNaoLoc;
    l.rule = Rules::humana;
  } else if (name == QLatin1String("GEAP SAUDE")) {
    l.name = QStringLiteral("Geap");
    // The analysis read starts one row earlier and reads other columns for the date, installment,
    // bases and paid amount.
    l.cells = {.firstRow = 25, .key = 5, .date = 17, .installment = 22, .base = 16, .base2 = 19, .paid = 25, .name = 2};
    l.analysis =
        Cells{.firstRow = 24, .key = 5, .date = 14, .installment = 19, .base = 13, .base2 = 16, .paid = 22, .name = 2};
    l.match = Match::InsurerContract;
    l.noSale = kNaoLoc;
    // No installment is settled, an earlier credit counts only when it is the sale producer's,
    // credits get no audit row, and the file name is audited whole.
    l.settlement = Settlement::None;
    l.earlierCreditPerProducer = true;
    l.auditCredits = false;
    l.auditFileWidth = 0;
    l.rule = Rules::geap;
  } else if (name == QLatin1String("SUL AMERICA")) {
    l.name = QStringLiteral("SulAmerica");
    l.cells = {.firstRow = 2, .key = 25, .date = 1, .installment = 8, .base = 10, .paid = 11, .name = 6};
    l.analysis = l.cells;
    // This layout's date cells are read year first.
    l.dateOrder = DateOrder::YearMonthDay;
    l.noSale = kNaoLoc;
    l.rule = Rules::upToThird;
  } else if (name.startsWith(QLatin1String("HAPVIDA"))) {
    l.name = QStringLiteral("Hapvida");
    // A PME statement keeps the key in column 8, an individual one in 16. Groups are the key
    // prefix and installment, and only lines paid above 0 are kept.
    l.cells = {.firstRow = 2, .key = pme ? 8 : 16, .date = 11, .installment = 18, .base = 12, .paid = 15};
    l.analysis = l.cells;
    l.grouping = Grouping::KeyPrefixInstallment;
    l.dropZeroPaid = true;
    l.match = Match::InsurerPrefix;
    l.noSale = kNLoc;
    l.rule = Rules::upToFourthWithPercent;
  } else if (name.startsWith(QLatin1String("MEDPLAN")) || name.startsWith(QLatin1String("CNU"))) {
    const bool medplan = name.startsWith(QLatin1String("MEDPLAN"));
    l.name = medplan ? QStringLiteral("MEDPLAN") : QStringLiteral("CNU");
    l.cells = medplan
                  ? Cells{.firstRow = 2, .key = 10, .date = 19, .installment = 22, .base = 25, .paid = 28, .name = 14}
                  : Cells{.firstRow = 2, .key = 3, .date = 10, .installment = 15, .base = 16, .paid = 18, .name = 4};
    // CNU keeps no analysis cells, so it has no analysis read.
    if (medplan) l.analysis = l.cells;
    l.cleanKey = firstElevenKey;
    l.noSale = kNLoc;
    l.settlement = Settlement::LookupByDoc;
    l.rule = medplan ? Rules::pmeUpToFourth : Rules::upToThird;
  } else {
    return std::nullopt;
  }
  return l;
}

Layout genericLayout() {
  Layout l;
  l.name = QStringLiteral("Adms");
  // When neither an operator nor an administrator is chosen, the key is the text before the first
  // blank, key cells without a blank are not lines of their own, and a group's paid amount is its
  // first line's.
  l.cells = {.firstRow = 6, .key = 4, .date = 9, .installment = 16, .base = 17, .paid = 23};
  l.cleanKey = beforeBlankKey;
  l.skipKeyWithoutBlank = true;
  l.sumPaid = false;
  l.match = Match::AnyProposal;
  l.noSale = kNLoc;
  l.settlement = Settlement::LookupByDoc;
  l.rule = Rules::upToThirdWithPercent;
  return l;
}

QString insurerFolder(const QString &fantasia) {
  const QString name = fantasia.trimmed().toUpper();
  // Exact names come first, then the five families by prefix, so "HUMANA SAUDE" maps to "HUMANA".
  // AMIL, BRADESCO, HDI SEGUROS and ALLCARE have a folder even though insurerLayout returns none
  // for them.
  for (const char *exact : {"AMIL", "GEAP SAUDE", "SUL AMERICA", "BRADESCO", "UNIHOSP", "HDI SEGUROS", "ALLCARE",
                            "HUMANA", "HAPVIDA", "MEDPLAN", "CNU"})
    if (name == QLatin1String(exact)) return name;
  for (const char *prefix : {"AMIL", "HUMANA", "HAPVIDA", "MEDPLAN", "CNU"})
    if (name.startsWith(QLatin1String(prefix))) return QString::fromLatin1(prefix);
  return {};
}

QString administratorFolder(const QString &nome) {
  const QString name = nome.trimmed().toUpper();
  // Only the three exact administrator names have a folder.
  for (const char *folder : {"QUALICORP", "AFFIX", "ALTER"})
    if (name == QLatin1String(folder)) return name;
  return {};
}

}  // namespace Statement
