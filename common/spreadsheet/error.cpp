/*
 * Converts between A1-style cell names and row and column numbers, and carries the error whose
 * message lives in runtime_error's what().
 */
#include "common/spreadsheet/error.h"

namespace Spreadsheet {

Error::Error(const QString &message) : std::runtime_error(message.toStdString()) {}

QString Error::message() const { return QString::fromStdString(what()); }

QString cellName(int row, int column) {
  QString letters;
  // Base 26 with no zero digit, last letter first: column 28 gives 'B' from 27 % 26, then c
  // becomes 1 and gives 'A', so "AB".
  for (int c = column; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
  return letters + QString::number(row);
}

bool parseCellReference(QStringView reference, int &row, int &column) {
  qsizetype i = 0;
  int c = 0;
  for (; i < reference.size(); ++i) {
    const char16_t letter = reference[i].unicode() & ~char16_t(0x20);  // ASCII upper case
    // Checking the unfolded char stops a non-ASCII char whose folded value lands in A..Z.
    if (letter < u'A' || letter > u'Z' || reference[i].unicode() > 0x7F) break;
    c = c * 26 + (letter - u'A' + 1);
    if (c > 16384) return false;
  }
  // Any '$' between letters and digits is skipped, so "A$1" reads as "A1".
  for (; i < reference.size() && reference[i] == u'$'; ++i) {
  }
  bool ok = false;
  const int r = reference.mid(i).toInt(&ok);
  if (c == 0 || !ok || r < 1) return false;
  row = r - 1;
  column = c - 1;
  return true;
}

}  // namespace Spreadsheet
