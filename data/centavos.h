#pragma once

#include <QString>

// Amount columns (DOUBLE) summed as whole centavos inside a statement, exactly, with the rounding of Money: a
// stored double is taken as its decimal, then rounded half away from zero to the centavo. `column` is always
// the program's own name of a column, never typed text.
namespace SqlMoney {

// One amount as centavos (a decimal), for a sum or a comparison: the cast takes the double's decimal.
inline QString centavos(const QString &column) {
  return QStringLiteral("round(cast(coalesce(%1, 0) as decimal(30, 10)) * 100)").arg(column);
}

// The sum of the column in centavos, as a whole number (NULL when no row has a value). Exact for any amount.
inline QString exactSum(const QString &column) {
  return QStringLiteral("cast(sum(cast(%1 as decimal(17, 2))) * 100 as signed)").arg(column);
}

// The same for amounts that are whole centavos, several times cheaper on a large range: each amount × 100
// rounded as a double. Exact only while wholeCentavos() of the same rows is below kWholeCentavos, which a
// caller checks before it takes the sum (else it sums with exactSum()).
inline QString wholeSum(const QString &column) {
  return QStringLiteral("cast(sum(round(%1 * 100)) as signed)").arg(column);
}
// The largest distance of an amount × 100 from a whole number (NULL when no row has a value).
inline QString wholeCentavos(const QString &column) {
  return QStringLiteral("max(abs(%1 * 100 - round(%1 * 100)))").arg(column);
}
// Below this distance every amount is a whole number of centavos up to the double's own error, and the
// double's rounding and Money's give the same centavo.
inline constexpr double kWholeCentavos = 0.001;

}  // namespace SqlMoney
