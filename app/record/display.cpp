#include "app/record/display.h"

#include "common/money.h"
#include "data/connection.h"

namespace Shown {

QString amount(double value) { return Money::fromStored(value).toString(); }

QString amount(const QVariant &value) { return Money::fromStored(value).toString(); }

QString date(const QVariant &value) {
  const QDate d = ::storedDate(value);
  return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString masked(const QString &text, const QString &mask) {
  static const QString places = QStringLiteral("90#Aa");
  QString out;
  qsizetype next = 0;
  for (QChar m : mask) {
    if (next >= text.size()) break;
    if (places.contains(m))
      out.append(text.at(next++));
    else
      out.append(m);
  }
  return out + text.mid(next);
}

}  // namespace Shown
