#pragma once
// Amounts of money as a whole number of centavos. Every amount the program computes, stores, shows
// or prints goes through this type, so that sums and balances are exact and the same stored value
// shows the same text in a field, a grid, a report and a spreadsheet.
//
//     const Money base = Money::fromStored(query.value("valor"));    // 2.675 stored: 2,68
//     const Money share = Money::percentOf(base, 2.5);              // rounded once, on the exact product
//     query.bindValue(0, (base - share).toVariant());               // back into a DOUBLE column
//     label->setText(share.toString());                             // "1.234,56" in pt-BR
//
// Rounding is half away from zero to the centavo, done once, where an amount is made:
// - a stored (or computed) double is taken as the shortest decimal that reads back to the same
//   double, which is the decimal that was written or typed: 2.675, held in binary as 2.67499999...,
//   is the decimal 2.675 and gives 2,68; 1.005 gives 1,01; -0.005 gives -0,01;
// - a typed text is read digit by digit, without passing through a double;
// - base × percent / 100 is computed exactly on the centavos and the percent's decimal digits,
//   and only the product is rounded (1.234,57 × 2,5% = 30,86425 gives 30,86).
// Amounts stay within ±kMaxCentavos (15 digits, where a centavo count also survives the trip through
// a DOUBLE column unchanged). Making an amount beyond it (from centavos, a stored value, a typed text, a
// percentage) or adding or subtracting past it throws MoneyOverflow: a wrong amount is never credited.
// Readers that test a value rather than catch use the checked makers, which give nothing instead.
// Percentages are not amounts: they stay plain doubles.

#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

// An amount beyond ±9.999.999.999.999,99. The message is Portuguese, ready to be shown as it is, and
// quotes the value when the maker knows it.
class MoneyOverflow : public std::overflow_error {
 public:
  MoneyOverflow();
  explicit MoneyOverflow(const QString &value);
  QString message() const { return QString::fromUtf8(what()); }
};

class Money {
 public:
  static constexpr std::int64_t kMaxCentavos = 999'999'999'999'999;

  constexpr Money() = default;

  // Throws MoneyOverflow beyond ±kMaxCentavos.
  static constexpr Money fromCentavos(std::int64_t centavos) { return Money(checked(centavos)); }
  // Nothing beyond ±kMaxCentavos.
  static constexpr std::optional<Money> checkedCentavos(std::int64_t centavos) {
    if (!within(centavos)) return std::nullopt;
    return Money(centavos);
  }
  // A stored or computed value: rounded to the centavo as described above. NaN gives 0; an infinity
  // or a value that rounds beyond the limit throws MoneyOverflow.
  static Money fromStored(double value);
  // fromStored() for a reader that tests: nothing for NaN, an infinity or a value beyond the limit.
  static std::optional<Money> checkedStored(double value);
  // A column's value: NULL, an empty text and a value that is no number give 0; a text is read as
  // the database writes numbers ("1234.5"). Throws MoneyOverflow beyond the limit.
  static Money fromStored(const QVariant &value);
  // An amount as the user typed it, read as Routines::readNumber reads it ("R$ 1.234,56", "1,5,0"
  // is 15,00, "-5") with the locale's decimal separator (the program's locale by default). Throws
  // Routines::ConversionError for a text without digits and MoneyOverflow for an amount beyond the
  // limit.
  static Money parse(const QString &typed, const QLocale &locale = QLocale());
  // base × percent / 100, rounded once. The percent is taken as its shortest decimal (0.15 is 0.15).
  // A NaN percent gives 0; a product beyond the limit throws MoneyOverflow.
  static Money percentOf(Money base, double percent);
  // The limit as the messages quote it: "9.999.999.999.999,99".
  static QString limitText();
  // The amount split into `parts` equal parts, rounded half away from zero to the centavo
  // (1.200,00 / 4 is 300,00; 1.000,00 / 3 is 333,33; 0,05 / 2 is 0,03). No parts gives 0.
  Money dividedBy(int parts) const;

  constexpr std::int64_t centavos() const { return m_centavos; }
  constexpr bool isZero() const { return m_centavos == 0; }
  constexpr bool isNegative() const { return m_centavos < 0; }

  // The value for a DOUBLE column: the centavos / 100, the double nearest the amount.
  double toDouble() const { return static_cast<double>(m_centavos) / 100.0; }
  QVariant toVariant() const { return QVariant(toDouble()); }

  // "#,##0.00" in the locale (the program's one by default): "1.234,56", "-1.234,56", "0,00".
  QString toString(const QLocale &locale = QLocale()) const;

  constexpr Money operator-() const { return Money(-m_centavos); }
  // Both within 15 digits, so the 64-bit sum itself cannot wrap; a sum beyond the limit throws
  // MoneyOverflow and leaves the amount as it was.
  constexpr Money &operator+=(Money other) {
    m_centavos = checked(m_centavos + other.m_centavos);
    return *this;
  }
  constexpr Money &operator-=(Money other) {
    m_centavos = checked(m_centavos - other.m_centavos);
    return *this;
  }
  friend constexpr Money operator+(Money a, Money b) { return a += b; }
  friend constexpr Money operator-(Money a, Money b) { return a -= b; }
  friend constexpr bool operator==(Money a, Money b) = default;
  friend constexpr std::strong_ordering operator<=>(Money a, Money b) = default;

 private:
  constexpr explicit Money(std::int64_t centavos) : m_centavos(centavos) {}
  static constexpr bool within(std::int64_t c) { return c <= kMaxCentavos && c >= -kMaxCentavos; }
  static constexpr std::int64_t checked(std::int64_t c) {
    if (!within(c)) throw MoneyOverflow();
    return c;
  }

  std::int64_t m_centavos = 0;
};

namespace MoneyRounding {

// The value as the shortest decimal that reads back to it, rounded half away from zero to
// `decimals` places and scaled by 10^decimals (2.675 with 2 places gives 268). Empty for NaN,
// infinities and results beyond 64 bits. The one rounding of stored numbers: report masks with
// other decimal places use it too.
std::optional<std::int64_t> scaled(double value, int decimals);

}  // namespace MoneyRounding

Q_DECLARE_METATYPE(Money)
