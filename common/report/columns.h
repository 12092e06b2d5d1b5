#pragma once
// A listing's columns declared once: each title in the column header and its field in the detail band, at
// the same place and alignment, the field also a column of the report's table (CSV and spreadsheet).

#include "common/report/report.h"

#include <QList>
#include <QString>

namespace Report {

struct Column {
  QString title;
  QString field;
  double x, width;  // millimetres from the printable area's left
  QString mask = {};
  Align align = Align::Left;
};

// The titles in `headings` from `y` down (in bold, a rule under them) and the fields in the detail band
// (4.5 mm). The headings are the column header, or a group header where each group repeats them. The
// titles take `titleSize` when given, else the fields' size.
inline void declareColumns(Definition &r, Band &headings, double y, const QList<Column> &columns, double size = 7.5,
                           double titleSize = 0) {
  auto &detail = r.detail(4.5);
  for (const Column &c : columns) {
    headings.text({c.x, y, c.width, 5}, c.title,
                  {.size = titleSize > 0 ? titleSize : size, .bold = true, .align = c.align});
    detail.field({c.x, 0, c.width, 4.5}, c.field, c.mask, {.size = size, .align = c.align}).asColumn(c.title);
  }
  headings.rule(y + 5.5);
}

// The column header (6 mm) holding the titles.
inline void declareColumns(Definition &r, const QList<Column> &columns, double size = 7.5) {
  declareColumns(r, r.columnHeader(6), 0, columns, size);
}

}  // namespace Report
