#include "finance/core/documentnumbers.h"

#include <algorithm>

namespace DocumentNumbers {

QString remainderOf(const QString &document) {
  const QString trimmed = document.trimmed();
  const qsizetype slash = trimmed.lastIndexOf(u'/');
  if (slash >= 0) {
    const QString tail = trimmed.mid(slash + 1);
    bool isNumber = false;
    const int sequence = tail.toInt(&isNumber);
    // A sequence is what this routine writes: digits only, never a sign or blanks.
    if (isNumber && !tail.isEmpty() && tail.size() <= 4 &&
        std::all_of(tail.begin(), tail.end(), [](QChar c) { return c.isDigit(); }))
      return trimmed.left(slash + 1) + QStringLiteral("%1").arg(sequence + 1, 2, 10, QLatin1Char('0'));
  }
  return trimmed + QStringLiteral("/01");
}

}  // namespace DocumentNumbers
