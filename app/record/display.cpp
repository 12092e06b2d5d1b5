/*
 * Turns stored values into the texts that fields and grids show. Amounts go through Money, falling
 * back to a plain locale number when Money refuses a value as too large, dates go through
 * storedDate, and masked texts are laid into a mask one character at a time.
 */
#include "app/record/display.h"

#include <QLocale>

#include <cmath>

#include "common/money.h"
#include "data/connection.h"

namespace Shown {

QString amount(double value) {
  // A NaN shows as the text of a default-constructed Money.
  if (std::isnan(value)) return Money().toString();
  if (const std::optional<Money> shown = Money::checkedStored(value)) return shown->toString();
  // beyond the money limit (a value some other tool wrote): the number as it is, never the limit
  return QLocale().toString(value, 'f', 2);
}

QString amount(const QVariant &value) {
  try {
    return Money::fromStored(value).toString();
  } catch (const MoneyOverflow &) {
    // A value Money refuses as too large goes to the double overload, which prints it in the
    // locale with two decimals.
    return amount(value.toDouble());
  }
}

QString date(const QVariant &value) {
  const QDate d = ::storedDate(value);
  return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString masked(const QString &text, const QString &mask) {
  static const QString places = QStringLiteral("90#Aa");
  QString out;
  qsizetype next = 0;
  for (QChar m : mask) {
    // Stops when the text runs out, so a short text drops the mask's later literals: "12" in
    // "999.999" gives "12", not "12.".
    if (next >= text.size()) break;
    if (places.contains(m))
      out.append(text.at(next++));
    else
      out.append(m);
  }
  // Whatever text is left after the mask's places is appended unchanged.
  return out + text.mid(next);
}

}  // namespace Shown
