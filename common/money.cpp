/*
 * Converts between Money's whole centavos and doubles, typed text, percentages and locale text.
 * Doubles are first read as their shortest decimal, so 2.675 counts as written rather than as its
 * binary value. roundScaled then shifts that decimal by a power of ten, rounding half away from
 * zero and refusing results beyond 64 bits. Amounts beyond kMaxCentavos throw MoneyOverflow, whose
 * message quotes limitText.
 */
#include "common/money.h"

#include "common/routines.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

using Wide = unsigned __int128;

// ±digits × 10^exponent.
struct Decimal {
  bool negative = false;
  std::uint64_t digits = 0;
  int exponent = 0;
};

// The shortest decimal that reads back to the same double ("2.675" for 2.67499999...).
std::optional<Decimal> shortestDecimal(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  char buffer[64];
  // Without a precision, scientific to_chars writes the shortest digits that read back to the same
  // double.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (ec != std::errc()) return std::nullopt;
  // d[.ddd]e±xx, at most 17 digits
  Decimal d;
  const char *p = buffer;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  int fractionDigits = 0;
  bool inFraction = false;
  for (; p < end && *p != 'e'; ++p) {
    if (*p == '.') {
      inFraction = true;
      continue;
    }
    d.digits = d.digits * 10 + std::uint64_t(*p - '0');
    if (inFraction) ++fractionDigits;
  }
  int exponent = 0;
  // from_chars does not accept a leading '+', so it is skipped, while '-' is read as part of the
  // exponent. For "2.675e+00": digits 2675, fractionDigits 3, exponent 0, stored exponent -3.
  if (p < end) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
  d.exponent = exponent - fractionDigits;
  return d;
}

// ±magnitude × 10^power rounded half away from zero to a whole number; empty beyond 64 bits.
// Magnitudes stay below 10^33 (17 digits times 15), so a power below -38 leaves nothing.
std::optional<std::int64_t> roundScaled(bool negative, Wide magnitude, int power) {
  constexpr Wide limit = Wide(std::numeric_limits<std::int64_t>::max());
  if (magnitude == 0) return 0;
  // A positive power multiplies, checking before each step so the value never passes the int64
  // limit.
  if (power >= 0) {
    for (int i = 0; i < power; ++i) {
      if (magnitude > limit / 10) return std::nullopt;
      magnitude *= 10;
    }
  } else if (power < -38) {
    magnitude = 0;
  } else {
    Wide divisor = 1;
    for (int i = 0; i < -power; ++i) divisor *= 10;
    const Wide rest = magnitude % divisor;
    magnitude /= divisor;
    // 2.675 to centavos: 2675 with power -1, divisor 10, quotient 267, rest 5; since 5 >= 10 - 5
    // the result is 268.
    if (rest >= divisor - rest) ++magnitude;  // half a unit or more: away from zero
  }
  if (magnitude > limit) return std::nullopt;
  const auto whole = static_cast<std::int64_t>(magnitude);
  return negative ? -whole : whole;
}

}  // namespace

// The maximum amount in Brazilian format, used in every overflow message.
QString Money::limitText() { return Money(kMaxCentavos).toString(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

MoneyOverflow::MoneyOverflow()
    : std::overflow_error(QStringLiteral("O valor excede o limite de %1 para mais ou para menos.")
                              .arg(Money::limitText())
                              .toStdString()) {}

MoneyOverflow::MoneyOverflow(const QString &value)
    : std::overflow_error(QStringLiteral("O valor \"%1\" excede o limite de %2 para mais ou para menos.")
                              .arg(value, Money::limitText())
                              .toStdString()) {}

namespace MoneyRounding {

std::optional<std::int64_t> scaled(double value, int decimals) {
  const std::optional<Decimal> d = shortestDecimal(value);
  if (!d) return std::nullopt;
  // Moves the decimal point by the requested decimals before rounding: 2 turns reais into
  // centavos.
  return roundScaled(d->negative, d->digits, d->exponent + decimals);
}

}  // namespace MoneyRounding

std::optional<Money> Money::checkedStored(double value) {
  if (std::isnan(value)) return std::nullopt;
  // Infinity and results beyond 64 bits fail in scaled; the centavos are then passed to
  // checkedCentavos.
  if (const std::optional<std::int64_t> c = MoneyRounding::scaled(value, 2)) return checkedCentavos(*c);
  return std::nullopt;
}

Money Money::fromStored(double value) {
  if (std::isnan(value)) return {};
  if (const std::optional<Money> amount = checkedStored(value)) return *amount;
  // NaN is zero here, but an infinity or an amount past the limit throws.
  throw MoneyOverflow(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

Money Money::fromStored(const QVariant &value) {
  if (value.isNull()) return {};
  if (value.metaType() == QMetaType::fromType<Money>()) return value.value<Money>();
  bool ok = false;
  double number = 0;
  if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
    number = value.toString().trimmed().toDouble(&ok);  // as the database writes numbers: "1234.5"
  else
    number = value.toDouble(&ok);
  return ok ? fromStored(number) : Money();
}

Money Money::parse(const QString &typed, const QLocale &locale) {
  const QString point = locale.decimalPoint();
  const QChar separator = point.isEmpty() ? QChar(u',') : point.at(0);
  // [sign]digits[.digits], at least one digit: what the amount reader turns into a number
  const QString kept = Routines::readNumberText(typed, separator);
  qsizetype i = 0;
  const bool negative = kept.startsWith(u'-');
  if (negative || kept.startsWith(u'+')) ++i;
  Wide magnitude = 0;
  int fractionDigits = -1;  // none met yet: no point
  bool roundUp = false;
  for (; i < kept.size(); ++i) {
    const QChar c = kept.at(i);
    if (c == u'.') {
      fractionDigits = 0;
      continue;
    }
    const int digit = c.unicode() - u'0';
    // "0.125": 0, 1 and 2 give magnitude 12 with two fraction digits; the 5 sets roundUp, giving
    // 13 centavos.
    if (fractionDigits >= 2) {
      // the first digit beyond the centavos decides; the rest cannot change the rounding
      if (fractionDigits == 2) roundUp = digit >= 5;
      ++fractionDigits;
      continue;
    }
    magnitude = magnitude * 10 + digit;
    if (fractionDigits >= 0) ++fractionDigits;
    // Checking after each digit stops a very long number before the 128-bit magnitude could wrap.
    if (magnitude > Wide(kMaxCentavos)) throw MoneyOverflow(typed);
  }
  // The magnitude is padded to two fraction digits: "12.5" gives 125 × 10 = 1250 centavos and "7"
  // gives 700.
  for (int k = fractionDigits < 0 ? 0 : fractionDigits; k < 2; ++k) magnitude *= 10;
  if (roundUp) ++magnitude;
  if (magnitude > Wide(kMaxCentavos)) throw MoneyOverflow(typed);
  const auto centavos = static_cast<std::int64_t>(magnitude);
  return Money(negative ? -centavos : centavos);
}

Money Money::percentOf(Money base, double percent) {
  if (std::isnan(percent)) return {};
  const std::optional<Decimal> p = shortestDecimal(percent);
  if (!p) throw MoneyOverflow();  // an infinite percent
  const bool negative = base.isNegative() != p->negative;
  // Centavos times the percent's digits, scaled by its exponent less 2 for "per cent". For 10.00
  // at 12.5: 1000 × 125 = 125000, power -3, so 125 centavos.
  const Wide magnitude = Wide(base.m_centavos < 0 ? -base.m_centavos : base.m_centavos) * p->digits;
  if (const std::optional<std::int64_t> c = roundScaled(negative, magnitude, p->exponent - 2)) return fromCentavos(*c);
  throw MoneyOverflow();
}

Money Money::dividedBy(int parts) const {
  if (parts <= 0) return {};
  const std::int64_t magnitude = m_centavos < 0 ? -m_centavos : m_centavos;
  // Rounds half away from zero on the magnitude: 1001 / 2 is 500 remainder 1, and 2 >= 2, so 501.
  // 1000 / 3 gives 333. A part count of zero or less gives zero.
  const std::int64_t quotient = magnitude / parts + ((magnitude % parts) * 2 >= parts ? 1 : 0);
  return Money(m_centavos < 0 ? -quotient : quotient);
}

QString Money::toString(const QLocale &locale) const {
  // "#,##0.00" always groups thousands, whatever the locale's own number options say.
  QLocale format = locale;
  format.setNumberOptions(format.numberOptions() & ~QLocale::OmitGroupSeparator);
  const std::uint64_t magnitude = m_centavos < 0 ? std::uint64_t(-m_centavos) : std::uint64_t(m_centavos);
  const unsigned cents = unsigned(magnitude % 100);
  // With 1234567 centavos in pt-BR the result is "12.345" + "," + "67".
  QString text = m_centavos < 0 ? format.negativeSign() : QString();
  text += format.toString(qulonglong(magnitude / 100));
  text += format.decimalPoint();
  // Cents below 10 get the locale's zero digit in front, so 5 centavos shows as "0,05".
  if (cents < 10) text += format.zeroDigit();
  text += format.toString(cents);
  return text;
}
