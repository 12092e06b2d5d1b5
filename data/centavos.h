#pragma once

#include <QString>

namespace SqlMoney {

// An amount column as whole centavos inside a statement, rounded as Money rounds a stored value: the
// double taken as its decimal (the cast), then half away from zero. Sums of these are exact, and a sum
// read back with toLongLong() is a centavo count for Money::fromCentavos. `column` is the program's own
// name of a column, never typed text.
inline QString centavos(const QString &column) {
  return QStringLiteral("round(cast(coalesce(%1, 0) as decimal(30, 10)) * 100)").arg(column);
}

}  // namespace SqlMoney
