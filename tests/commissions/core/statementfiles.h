#pragma once
// Operator statements written by the tests, in the formats the operators send: .xlsx as openpyxl writes
// it, .ods, a legacy .xls and a semicolon .csv. A statement is a list of cells.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace StatementFiles {

// A cell from row and column 1: a text, a number (double) or a date (QDate; in the .csv written as the
// text the layout reads, dd/mm/yyyy or, with ymd, yyyy-mm-dd).
struct Cell {
  int row;
  int column;
  QVariant value;
};

// Writes the cells in the format named by the path's suffix (xlsx, ods, xls, csv). False with *error.
bool write(const QString &path, const QList<Cell> &cells, bool ymdDates, QString *error);

}  // namespace StatementFiles
