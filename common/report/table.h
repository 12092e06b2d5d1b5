#pragma once
// A report as a table, for the command line's CSV and spreadsheet outputs: the column titles and one
// row of typed cells per printed detail line (Definition::table gives it). A cell keeps the text the
// page prints and, where the page prints a number or a date, that number or date, so both outputs
// show what the preview shows.

#include "common/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Report {

struct Cell {
  enum class Kind { Empty, Text, Integer, Number, Amount, Date };
  Kind kind = Kind::Empty;
  QString text;          // as the page prints it
  std::int64_t scaled = 0;  // Integer, Number: the value × 10^decimals, exact as printed
  int decimals = 0;
  Money amount;  // Amount
  QDate date;    // Date

  static Cell ofText(const QString &text);
  // The cell of `value` printed under `mask` (format.h): a number mask gives a number (an amount for
  // "#,##0.00", an integer without decimals; a code padded with zeros such as "000000" stays text), a date
  // mask or a date a date, a blank date or null an empty cell, anything else the printed text.
  static Cell of(const QVariant &value, const QString &mask = {});

  bool operator==(const Cell &) const = default;
};

struct Table {
  QStringList titles;
  QList<QList<Cell>> rows;
};

// The table as CSV: the titles line, then a line per row; ';' between fields, lines ending in CRLF,
// UTF-8 with a byte-order mark; numbers with a decimal comma and no grouping, amounts to the centavo,
// dates dd/mm/yyyy; a field holding ';', '"' or a line break quoted, its quotes doubled.
QByteArray csv(const Table &table);
// The text of one cell in the CSV, unquoted.
QString csvField(const Cell &cell);

// Writes the CSV or a one-sheet .xlsx workbook (titles bold, numbers and amounts as numbers, dates as
// dates shown dd/mm/yyyy, texts inline). False with a message in Portuguese when the file cannot be
// written; nothing is left half-written in place of an existing file.
bool writeCsv(const Table &table, const QString &path, QString *error);
bool writeXlsx(const Table &table, const QString &path, QString *error, const QString &sheetName = {});
// The same workbook as a legacy .xls, for the operators that still send and read that format.
bool writeXls(const Table &table, const QString &path, QString *error, const QString &sheetName = {});

}  // namespace Report
