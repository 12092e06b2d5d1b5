#pragma once
// A plain workbook of one sheet written from a list of cells, as an operator's portal writes a statement:
// an .xlsx (texts inline, numbers typed, dates as serial days shown dd/mm/yyyy) or a .csv (";" between
// fields, UTF-8, decimal comma, dates dd/mm/yyyy or yyyy-mm-dd). For files the program itself produces
// from its own values (the demo's statements); exports of the user's data go through a template
// (templateexport.h).

#include <QList>
#include <QString>
#include <QVariant>

namespace Spreadsheet {

// A cell from row and column 1: a text (QString), a number (double or int) or a date (QDate).
struct WrittenCell {
  int row = 1;
  int column = 1;
  QVariant value;
};

enum class CsvDates { DayMonthYear, YearMonthDay };

// Writes the cells in the format of the path's suffix, .xlsx or .csv; a cell written twice keeps the
// last value. False with the reason in *error (a suffix of another kind, a file that cannot be written).
bool writeSheet(const QString &path, const QList<WrittenCell> &cells, QString *error,
                CsvDates csvDates = CsvDates::DayMonthYear);

}  // namespace Spreadsheet
