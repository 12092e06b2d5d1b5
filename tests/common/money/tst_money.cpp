// The money type: amounts made from stored values, typed texts and percentages, rounded half away
// from zero to the centavo once; exact sums; the one "#,##0.00" text.

#include "common/money.h"
#include "common/routines.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// The largest magnitude in centavos, 9.999.999.999.999,99 as toString_data shows. Every maker and
// operator refuses anything beyond ±kMax.
constexpr qint64 kMax = Money::kMaxCentavos;

}  // namespace

class TstMoney : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();

  void fromStored_data();
  void fromStored();
  void storedCentavosComeBackUnchanged();
  void fromColumn_data();
  void fromColumn();

  void parse_data();
  void parse();
  void parseRefuses_data();
  void parseRefuses();

  void addAndSubtract_data();
  void addAndSubtract();
  void balanceOfEqualCreditsAndDebitsIsZero();

  void percentOf_data();
  void percentOf();

  void overflow_data();
  void overflow();
  void dividedBy_data();
  void dividedBy();

  void toString_data();
  void toString();
  void toStringFollowsTheProgramsLocale();
};

// Makes pt_BR the default locale, so toString() and parse() without a locale use ',' for decimals.
// The money tests that pass no locale, and the overflow message check, rely on it.
void TstMoney::initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

// Each double is first read as the shortest decimal that prints it, then rounded once, half away
// from zero. For example, 2.675 is held in binary as 2.67499..., so rounding x*100 would give 267,
// yet 268 is expected.
void TstMoney::fromStored_data() {
  QTest::addColumn<double>("stored");
  QTest::addColumn<qint64>("centavos");
  QTest::newRow("whole centavos") << 1234.56 << qint64(123456);
  // held in binary just below the half: the decimal that was written decides
  QTest::newRow("2,675") << 2.675 << qint64(268);
  QTest::newRow("1,005") << 1.005 << qint64(101);
  QTest::newRow("0,285") << 0.285 << qint64(29);
  QTest::newRow("half a centavo") << 0.005 << qint64(1);
  QTest::newRow("minus half a centavo") << -0.005 << qint64(-1);
  QTest::newRow("negative half away from zero") << -1234.565 << qint64(-123457);
  // A decimal truly below the half stays down: 2.674999 is 267 centavos.
  QTest::newRow("just below the half") << 2.674999 << qint64(267);
  QTest::newRow("below half a centavo") << 0.0049999 << qint64(0);
  QTest::newRow("negative below half a centavo") << -0.004 << qint64(0);
  // 999.995 rounds its half up and carries into the reais: 100000 centavos.
  QTest::newRow("carries into reais") << 999.995 << qint64(100000);
  QTest::newRow("sum of doubles") << 0.1 + 0.2 << qint64(30);
  // The double sum leaves about -1.1e-16, which must become a plain zero.
  QTest::newRow("ten tenths minus one") << 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 - 1.0 << qint64(0);
  QTest::newRow("a third") << 10.0 / 3 << qint64(333);
  QTest::newRow("negative zero") << -0.0 << qint64(0);
  QTest::newRow("tiny") << 1e-300 << qint64(0);
  QTest::newRow("largest amount") << 9999999999999.99 << kMax;
  // NaN gives zero rather than an error, unlike infinity, which the overflow rows refuse.
  QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
}

void TstMoney::fromStored() {
  QFETCH(double, stored);
  QFETCH(qint64, centavos);
  QCOMPARE(Money::fromStored(stored).centavos(), centavos);
}

// What is written to a DOUBLE column reads back as the same centavos, over the whole range.
void TstMoney::storedCentavosComeBackUnchanged() {
  QList<qint64> samples{0, 1, -1, 99, 100, 12345, 123456789012345, kMax, -kMax, kMax - 1};
  // A fixed seed makes the 200000 draws the same on every run, so a failing value can be
  // reproduced.
  QRandomGenerator random(20240501);
  for (int i = 0; i < 200000; ++i) {
    const qint64 magnitude = random.bounded(qint64(1), kMax);
    // all sizes, not only the large ones a uniform draw gives
    const qint64 c = magnitude / qint64(std::pow(10.0, random.bounded(15)));
    // Odd draws are negated, so both signs are checked across the range.
    samples << (i % 2 ? -c : c);
  }
  for (const qint64 c : samples) {
    const Money amount = Money::fromCentavos(c);
    QCOMPARE(Money::fromStored(amount.toDouble()).centavos(), c);
    // The QVariant path must give an equal Money, not only equal centavos through the double.
    QCOMPARE(Money::fromStored(amount.toVariant()), amount);
  }
}

void TstMoney::fromColumn_data() {
  QTest::addColumn<QVariant>("stored");
  QTest::addColumn<qint64>("centavos");
  // Integer columns count whole reais: 1500 becomes 150000 centavos and -7 becomes -700. Text and
  // bytes are read with '.' as the decimal point, even though pt_BR is the default.
  QTest::newRow("double") << QVariant(2.675) << qint64(268);
  QTest::newRow("integer") << QVariant(1500) << qint64(150000);
  QTest::newRow("long long") << QVariant(qlonglong(-7)) << qint64(-700);
  QTest::newRow("decimal text as the database writes it") << QVariant(QStringLiteral("1234.565")) << qint64(123457);
  QTest::newRow("decimal bytes") << QVariant(QByteArray("2.675")) << qint64(268);
  QTest::newRow("a money value") << QVariant::fromValue(Money::fromCentavos(42)) << qint64(42);
  // A null double, an empty variant, empty text and non-numeric text all give zero rather than
  // throwing.
  QTest::newRow("null") << QVariant(QMetaType(QMetaType::Double)) << qint64(0);
  QTest::newRow("nothing") << QVariant() << qint64(0);
  QTest::newRow("empty text") << QVariant(QString()) << qint64(0);
  QTest::newRow("text that is no number") << QVariant(QStringLiteral("abc")) << qint64(0);
}

void TstMoney::fromColumn() {
  QFETCH(QVariant, stored);
  QFETCH(qint64, centavos);
  QCOMPARE(Money::fromStored(stored).centavos(), centavos);
}

void TstMoney::parse_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("locale");
  QTest::addColumn<qint64>("centavos");
  QTest::newRow("currency and thousands") << "R$ 1.234,56" << "pt_BR" << qint64(123456);
  // Only the last comma is the decimal separator and earlier ones are dropped, so "1,5,0" reads as
  // 15,0: 1500 centavos.
  QTest::newRow("earlier commas dropped") << "1,5,0" << "pt_BR" << qint64(1500);
  QTest::newRow("leading minus") << "-5" << "pt_BR" << qint64(-500);
  QTest::newRow("leading plus") << "+7,5" << "pt_BR" << qint64(750);
  // No integer digits is fine: ",5" reads as 0,50, which is 50 centavos.
  QTest::newRow("no integer digits") << ",5" << "pt_BR" << qint64(50);
  QTest::newRow("separator last") << "12," << "pt_BR" << qint64(1200);
  QTest::newRow("half a centavo") << "0,005" << "pt_BR" << qint64(1);
  QTest::newRow("minus half a centavo") << "-0,005" << "pt_BR" << qint64(-1);
  QTest::newRow("2,675") << "2,675" << "pt_BR" << qint64(268);
  // Only the digit after the centavos decides the rounding: 1,00499999 is below the half, so it
  // gives 100.
  QTest::newRow("digits past the half do not matter") << "1,00499999" << "pt_BR" << qint64(100);
  QTest::newRow("rounding carries") << "999,995" << "pt_BR" << qint64(100000);
  // Leading zeros add no magnitude and must not trip the limit.
  QTest::newRow("leading zeros") << "0000000000000000001,50" << "pt_BR" << qint64(150);
  QTest::newRow("largest amount") << "9.999.999.999.999,99" << "pt_BR" << kMax;
  QTest::newRow("another locale's separator") << "1,234.56" << "en_GB" << qint64(123456);
  // In en_GB ',' groups thousands, so "1,5" reads as fifteen reais.
  QTest::newRow("a comma there is grouping") << "1,5" << "en_GB" << qint64(1500);
}

// Exact to the centavo, and the same amount the shared amount reader reads, made a Money.
void TstMoney::parse() {
  QFETCH(QString, typed);
  QFETCH(QString, locale);
  QFETCH(qint64, centavos);
  const QLocale loc(locale);
  QCOMPARE(Money::parse(typed, loc).centavos(), centavos);
  // parse must agree with Routines::readNumber given the locale's decimal point and passed through
  // fromStored. This ties the two readers together.
  QCOMPARE(Money::parse(typed, loc), Money::fromStored(Routines::readNumber(typed, loc.decimalPoint().at(0))));
}

void TstMoney::parseRefuses_data() {
  QTest::addColumn<QString>("typed");
  // A sign and a separator without a single digit is refused, with the same ConversionError the
  // shared amount reader raises.
  QTest::newRow("no digits, as the amount reader refuses") << "R$ -,";
  QTest::newRow("nothing") << "";
}

void TstMoney::parseRefuses() {
  QFETCH(QString, typed);
  try {
    Money::parse(typed);
    QFAIL("accepted");
  } catch (const Routines::ConversionError &e) {
    // The message must match exactly, with the typed text quoted in it.
    QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("'%1' não é um valor numérico válido").arg(typed));
  }
}

void TstMoney::addAndSubtract_data() {
  QTest::addColumn<qint64>("a");
  QTest::addColumn<qint64>("b");
  QTest::addColumn<qint64>("sum");
  QTest::addColumn<qint64>("difference");
  QTest::newRow("plain") << qint64(123456) << qint64(44) << qint64(123500) << qint64(123412);
  QTest::newRow("crossing zero") << qint64(10) << qint64(30) << qint64(40) << qint64(-20);
  QTest::newRow("negatives") << qint64(-150) << qint64(-50) << qint64(-200) << qint64(-100);
  // Reaching kMax exactly is allowed; only going beyond it throws.
  QTest::newRow("up to the limits") << kMax - 1 << qint64(1) << kMax << kMax - 2;
}

void TstMoney::addAndSubtract() {
  QFETCH(qint64, a);
  QFETCH(qint64, b);
  QFETCH(qint64, sum);
  QFETCH(qint64, difference);
  const Money x = Money::fromCentavos(a);
  const Money y = Money::fromCentavos(b);
  QCOMPARE((x + y).centavos(), sum);
  QCOMPARE((x - y).centavos(), difference);
  // Negation, ordering and equality must follow the centavos exactly.
  QCOMPARE((-x).centavos(), -a);
  QCOMPARE(x < y, a < b);
  QCOMPARE(x == y, a == b);
}

// Ten credits of 0,10 and a debit of 1,00: the double sum leaves -1.1e-16, the amounts leave none.
void TstMoney::balanceOfEqualCreditsAndDebitsIsZero() {
  Money balance;
  // parse without a locale uses the pt_BR default set in initTestCase, so "0,10" is ten centavos.
  for (int i = 0; i < 10; ++i) balance += Money::parse(QStringLiteral("0,10"));
  balance -= Money::fromStored(1.0);
  QVERIFY(balance.isZero());
  // The balance must convert to exactly 0.0 and print as "0,00", with no leftover fraction.
  QCOMPARE(balance.toDouble(), 0.0);
  QCOMPARE(balance.toString(), QStringLiteral("0,00"));
}

void TstMoney::percentOf_data() {
  QTest::addColumn<qint64>("base");
  QTest::addColumn<double>("percent");
  QTest::addColumn<qint64>("centavos");
  // 123457 × 2,5 / 100 = 3086.425 centavos, which rounds to 3086.
  QTest::newRow("1.234,57 × 2,5%") << qint64(123457) << 2.5 << qint64(3086);
  QTest::newRow("half a centavo rounds up") << qint64(100) << 0.5 << qint64(1);
  QTest::newRow("negative base: away from zero") << qint64(-100) << 0.5 << qint64(-1);
  QTest::newRow("negative percent") << qint64(10000) << -2.5 << qint64(-250);
  // 0.15 is 0.1499999... in binary; taken as the decimal it was written as
  QTest::newRow("percent as written") << qint64(1000) << 0.15 << qint64(2);
  // 99999 × 12,345 / 100 = 12344,87655, rounded once to 12345.
  QTest::newRow("exact product, one rounding") << qint64(99999) << 12.345 << qint64(12345);
  QTest::newRow("just below half a centavo") << qint64(1) << 49.999 << qint64(0);
  // 333 × 50 % = 166,5, which goes away from zero to 167.
  QTest::newRow("half of an odd centavo") << qint64(333) << 50.0 << qint64(167);
  QTest::newRow("whole") << qint64(10000) << 100.0 << qint64(10000);
  QTest::newRow("zero base") << qint64(0) << 10.0 << qint64(0);
  QTest::newRow("zero percent") << qint64(123456) << 0.0 << qint64(0);
  QTest::newRow("tiny percent") << qint64(123456) << 1e-9 << qint64(0);
  // kMax × 10 % = 99999999999999,9, which rounds to 100000000000000.
  QTest::newRow("large base") << kMax << 10.0 << qint64(100000000000000);
  // A NaN percent gives zero rather than throwing. The infinite percent in the overflow rows is
  // refused instead.
  QTest::newRow("not a number") << qint64(100) << std::numeric_limits<double>::quiet_NaN() << qint64(0);
}

void TstMoney::dividedBy_data() {
  QTest::addColumn<qint64>("amount");
  QTest::addColumn<int>("parts");
  QTest::addColumn<qint64>("centavos");
  QTest::newRow("1.200,00 / 4") << qint64(120000) << 4 << qint64(30000);
  // 100000 / 3 = 33333,33 rounds down; 10000 / 6 = 1666,67 rounds up to 1667.
  QTest::newRow("remainder below half: down") << qint64(100000) << 3 << qint64(33333);
  QTest::newRow("remainder above half: up") << qint64(10000) << 6 << qint64(1667);
  QTest::newRow("exactly half: away from zero") << qint64(5) << 2 << qint64(3);
  QTest::newRow("negative: away from zero") << qint64(-5) << 2 << qint64(-3);
  QTest::newRow("one part") << qint64(12345) << 1 << qint64(12345);
  // Zero or negative parts give zero instead of dividing.
  QTest::newRow("no parts") << qint64(12345) << 0 << qint64(0);
  QTest::newRow("negative parts") << qint64(12345) << -2 << qint64(0);
  // kMax / 7 = 142857142857142,71..., which rounds up in the last centavo.
  QTest::newRow("limit") << kMax << 7 << qint64(142857142857143);
}

void TstMoney::dividedBy() {
  QFETCH(qint64, amount);
  QFETCH(int, parts);
  QFETCH(qint64, centavos);
  QCOMPARE(Money::fromCentavos(amount).dividedBy(parts).centavos(), centavos);
}

void TstMoney::percentOf() {
  QFETCH(qint64, base);
  QFETCH(double, percent);
  QFETCH(qint64, centavos);
  QCOMPARE(Money::percentOf(Money::fromCentavos(base), percent).centavos(), centavos);
}

namespace {

// Names which operation an overflow row exercises. It is stored in the table as an int and cast
// back in overflow().
enum class Op { Make, Stored, Add, Subtract, Percent, Parse };

}  // namespace

// Every way an amount is made or changed refuses a result beyond ±9.999.999.999.999,99 with
// MoneyOverflow instead of stopping at the limit; the checked makers give nothing instead.
void TstMoney::overflow_data() {
  QTest::addColumn<int>("op");
  QTest::addColumn<qint64>("a");       // centavos: the amount made, or the first operand
  QTest::addColumn<qint64>("b");       // centavos: the second operand
  QTest::addColumn<double>("number");  // the stored value or the percent
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("refused");
  QTest::addColumn<qint64>("centavos");
  // Keeps each row on one line. Columns an operation does not use are given 0 or empty text.
  const auto row = [](const char *name, Op op, qint64 a, qint64 b, double number, const QString &typed, bool refused,
                      qint64 centavos) {
    QTest::newRow(name) << int(op) << a << b << number << typed << refused << centavos;
  };
  constexpr qint64 kHuge = std::numeric_limits<qint64>::max();
  row("make: at the limit", Op::Make, kMax, 0, 0, {}, false, kMax);
  row("make: at the negative limit", Op::Make, -kMax, 0, 0, {}, false, -kMax);
  row("make: just under", Op::Make, kMax - 1, 0, 0, {}, false, kMax - 1);
  row("make: beyond", Op::Make, kMax + 1, 0, 0, {}, true, 0);
  row("make: beyond, negative", Op::Make, -kMax - 1, 0, 0, {}, true, 0);
  // Full 64-bit extremes must also be refused. -kHuge - 1 is the most negative qint64, which has
  // no positive counterpart.
  row("make: 64 bits", Op::Make, kHuge, 0, 0, {}, true, 0);
  row("make: -64 bits", Op::Make, -kHuge - 1, 0, 0, {}, true, 0);
  row("stored: at the limit", Op::Stored, 0, 0, 9999999999999.99, {}, false, kMax);
  row("stored: at the negative limit", Op::Stored, 0, 0, -9999999999999.99, {}, false, -kMax);
  row("stored: just under", Op::Stored, 0, 0, 9999999999999.98, {}, false, kMax - 1);
  // 9999999999999.996 is within the limit as a double but rounds to 10.000.000.000.000,00, so it
  // is refused rather than held at the limit.
  row("stored: rounds beyond", Op::Stored, 0, 0, 9999999999999.996, {}, true, 0);
  row("stored: 2e13", Op::Stored, 0, 0, 2e13, {}, true, 0);
  row("stored: -2e13", Op::Stored, 0, 0, -2e13, {}, true, 0);
  row("stored: 1e300", Op::Stored, 0, 0, 1e300, {}, true, 0);
  row("stored: -1e300", Op::Stored, 0, 0, -1e300, {}, true, 0);
  row("stored: infinity", Op::Stored, 0, 0, std::numeric_limits<double>::infinity(), {}, true, 0);
  row("stored: -infinity", Op::Stored, 0, 0, -std::numeric_limits<double>::infinity(), {}, true, 0);
  row("add: to the limit", Op::Add, kMax - 1, 1, 0, {}, false, kMax);
  row("add: to the negative limit", Op::Add, -kMax + 1, -1, 0, {}, false, -kMax);
  row("add: beyond", Op::Add, kMax, 1, 0, {}, true, 0);
  row("add: beyond, negative", Op::Add, -kMax, -1, 0, {}, true, 0);
  // 2 × kMax still fits in a qint64, so this case is refused by the money limit, not by 64-bit
  // overflow.
  row("add: both at the limit", Op::Add, kMax, kMax, 0, {}, true, 0);
  row("subtract: to the limit", Op::Subtract, kMax - 1, -1, 0, {}, false, kMax);
  row("subtract: to the negative limit", Op::Subtract, -kMax + 1, 1, 0, {}, false, -kMax);
  row("subtract: beyond", Op::Subtract, kMax, -1, 0, {}, true, 0);
  row("subtract: beyond, negative", Op::Subtract, -kMax, 1, 0, {}, true, 0);
  row("subtract: limit from the negative limit", Op::Subtract, -kMax, kMax, 0, {}, true, 0);
  row("percent: 100 % of the limit", Op::Percent, kMax, 0, 100, {}, false, kMax);
  row("percent: 100 % of the negative limit", Op::Percent, -kMax, 0, 100, {}, false, -kMax);
  row("percent: just under", Op::Percent, 499999999999999, 0, 200, {}, false, 999999999999998);
  // 500000000000000 × 200 % = 1000000000000000, one centavo past kMax.
  row("percent: beyond", Op::Percent, 500000000000000, 0, 200, {}, true, 0);
  // 100.0000001 % of kMax lands about a million centavos beyond the limit.
  row("percent: a hair beyond", Op::Percent, kMax, 0, 100.0000001, {}, true, 0);
  row("percent: beyond, negative percent", Op::Percent, kMax, 0, -200, {}, true, 0);
  row("percent: beyond, negative base", Op::Percent, -kMax, 0, 200, {}, true, 0);
  row("percent: infinite", Op::Percent, 100, 0, std::numeric_limits<double>::infinity(), {}, true, 0);
  row("parse: at the limit", Op::Parse, 0, 0, 0, "9.999.999.999.999,99", false, kMax);
  row("parse: at the negative limit", Op::Parse, 0, 0, 0, "-9.999.999.999.999,99", false, -kMax);
  row("parse: just under", Op::Parse, 0, 0, 0, "9.999.999.999.999,98", false, kMax - 1);
  row("parse: beyond", Op::Parse, 0, 0, 0, "10.000.000.000.000,00", true, 0);
  row("parse: beyond, negative", Op::Parse, 0, 0, 0, "-10.000.000.000.000,00", true, 0);
  // This text rounds to 10.000.000.000.000,00, so it is refused even though its digits before
  // rounding are within the limit.
  row("parse: rounds beyond", Op::Parse, 0, 0, 0, "9999999999999,995", true, 0);
  // Thirty digits, far past what a qint64 holds, must still be refused with MoneyOverflow.
  row("parse: far beyond", Op::Parse, 0, 0, 0, "123456789012345678901234567890", true, 0);
}

void TstMoney::overflow() {
  QFETCH(int, op);
  QFETCH(qint64, a);
  QFETCH(qint64, b);
  QFETCH(double, number);
  QFETCH(QString, typed);
  QFETCH(bool, refused);
  QFETCH(qint64, centavos);
  // the checked makers agree with the throwing ones
  if (Op(op) == Op::Make) QCOMPARE(Money::checkedCentavos(a).has_value(), !refused);
  if (Op(op) == Op::Stored) QCOMPARE(Money::checkedStored(number).has_value(), !refused);
  Money kept;  // the amount an operator assigns to: unchanged when refused
  // Runs the row's operation and returns its result. For Add and Subtract the compound operator
  // works on kept, so a refusal can be checked to have left it unchanged.
  const auto run = [&]() -> Money {
    switch (Op(op)) {
      case Op::Make:
        return Money::fromCentavos(a);
      case Op::Stored:
        return Money::fromStored(QVariant(number));
      case Op::Add:
        kept = Money::fromCentavos(a);
        return kept += Money::fromCentavos(b);
      case Op::Subtract:
        kept = Money::fromCentavos(a);
        return kept -= Money::fromCentavos(b);
      case Op::Percent:
        return Money::percentOf(Money::fromCentavos(a), number);
      case Op::Parse:
        return Money::parse(typed);
    }
    // Not reached for any Op value; it returns an empty amount so every path of the lambda
    // returns.
    return {};
  };
  try {
    const Money result = run();
    // Getting here means nothing was thrown, so the row must be one that is accepted.
    QVERIFY2(!refused, qPrintable(QStringLiteral("accepted as %1").arg(result.centavos())));
    QCOMPARE(result.centavos(), centavos);
  } catch (const MoneyOverflow &e) {
    QVERIFY2(refused, qPrintable(e.message()));
    // The message must name the limit in the pt_BR form, which relies on the default set in
    // initTestCase.
    QVERIFY2(e.message().contains(QStringLiteral("9.999.999.999.999,99")), qPrintable(e.message()));
    if (Op(op) == Op::Parse) QVERIFY2(e.message().contains(typed), qPrintable(e.message()));
    if (Op(op) == Op::Add || Op(op) == Op::Subtract) QCOMPARE(kept.centavos(), a);
  }
}

void TstMoney::toString_data() {
  QTest::addColumn<qint64>("centavos");
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("text");
  QTest::newRow("thousands") << qint64(123456) << "pt_BR" << "1.234,56";
  QTest::newRow("negative") << qint64(-123456) << "pt_BR" << "-1.234,56";
  QTest::newRow("zero") << qint64(0) << "pt_BR" << "0,00";
  QTest::newRow("centavos only") << qint64(5) << "pt_BR" << "0,05";
  QTest::newRow("negative centavos") << qint64(-5) << "pt_BR" << "-0,05";
  QTest::newRow("ten centavos") << qint64(10) << "pt_BR" << "0,10";
  QTest::newRow("below a thousand") << qint64(99999) << "pt_BR" << "999,99";
  QTest::newRow("a thousand") << qint64(100000) << "pt_BR" << "1.000,00";
  QTest::newRow("billions") << qint64(123456789012) << "pt_BR" << "1.234.567.890,12";
  QTest::newRow("largest") << kMax << "pt_BR" << "9.999.999.999.999,99";
  QTest::newRow("smallest") << -kMax << "pt_BR" << "-9.999.999.999.999,99";
  QTest::newRow("another locale") << qint64(-123456) << "en_GB" << "-1,234.56";
  // Thousands must be grouped even in the C locale.
  QTest::newRow("the C locale groups too") << qint64(123456) << "C" << "1,234.56";
}

void TstMoney::toString() {
  QFETCH(qint64, centavos);
  QFETCH(QString, locale);
  QFETCH(QString, text);
  QCOMPARE(Money::fromCentavos(centavos).toString(QLocale(locale)), text);
}

void TstMoney::toStringFollowsTheProgramsLocale() {
  const Money amount = Money::fromCentavos(123456);
  QCOMPARE(amount.toString(), QStringLiteral("1.234,56"));
  // The default locale is switched only long enough to format. It is set back to pt_BR before the
  // QCOMPARE, so a failing compare, which returns at once, does not leave English as the default.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
  const QString english = amount.toString();
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  QCOMPARE(english, QStringLiteral("1,234.56"));
}

QTEST_GUILESS_MAIN(TstMoney)
#include "tst_money.moc"
