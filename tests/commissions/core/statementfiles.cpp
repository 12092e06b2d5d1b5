/*
 * Writes a test statement, given as cells numbered from row and column 1, in one of four
 * spreadsheet formats chosen by the path's suffix. Every writer sorts a cell's QVariant the same
 * way: a QDate is a date, a Double or Int is a number, and anything else is text. The .xlsx is
 * produced by a Python child process running openpyxl, which is fed JSON on stdin. The .csv is
 * built here as text. The .xls cells and the .ods table body are handed to the shared spreadsheet
 * fixtures. Each writer reports failure as false with a message in *error.
 */
#include "tests/commissions/core/statementfiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <map>

#include "common/spreadsheet/cellvalue.h"
#include "tests/common/spreadsheet/fixtures.h"

namespace StatementFiles {

namespace {

// Reads {"path", "cells"} from stdin, with each cell as [row, column, kind, value]. Kind "d" takes
// an ISO date and shows it as dd/mm/yyyy. Any other kind stores the JSON value as it is, so
// numbers stay numbers in the sheet.
const char *kOpenpyxlScript = R"(
import datetime, json, sys
import openpyxl
request = json.load(sys.stdin)
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Extrato"
for row, column, kind, value in request["cells"]:
    cell = sheet.cell(row=row, column=column)
    if kind == "d":
        cell.value = datetime.date.fromisoformat(value)
        cell.number_format = "dd/mm/yyyy"
    else:
        cell.value = value
book.save(request["path"])
)";

bool writeXlsx(const QString &path, const QList<Cell> &cells, QString *error) {
  QJsonArray list;
  for (const Cell &c : cells) {
    // Row and column stay 1-based, as openpyxl's sheet.cell expects them.
    QJsonArray item{c.row, c.column};
    if (c.value.typeId() == QMetaType::QDate)
      item << QStringLiteral("d") << c.value.toDate().toString(Qt::ISODate);
    else if (c.value.typeId() == QMetaType::Double || c.value.typeId() == QMetaType::Int)
      item << QStringLiteral("n") << c.value.toDouble();
    else
      item << QStringLiteral("s") << c.value.toString();
    list << item;
  }
  const QString python = Fixtures::pythonWithOpenpyxl();
  // An empty result means no Python with openpyxl was found, so nothing is written.
  if (python.isEmpty()) {
    *error = QStringLiteral("python3 com openpyxl não encontrado");
    return false;
  }
  QProcess p;
  p.start(python, {QStringLiteral("-c"), QString::fromLatin1(kOpenpyxlScript)});
  p.write(QJsonDocument(QJsonObject{{"path", path}, {"cells", list}}).toJson());
  // Closing stdin gives the script's json.load its end of input. Without it the script keeps
  // waiting, and the call fails only at the 60-second timeout.
  p.closeWriteChannel();
  // A timeout or a nonzero exit fails, with the script's stderr as the error text.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    *error = QString::fromUtf8(p.readAllStandardError());
    return false;
  }
  return true;
}

QString csvText(const QVariant &v, bool ymd) {
  // Numbers get two decimals and a comma, so 1234.5 becomes "1234,50". A date of 10 April 2024
  // becomes "2024-04-10" with ymd and "10/04/2024" without it.
  if (v.typeId() == QMetaType::QDate) return v.toDate().toString(ymd ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("dd/MM/yyyy"));
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
    return QString::number(v.toDouble(), 'f', 2).replace(u'.', u',');
  return v.toString();
}

bool writeCsv(const QString &path, const QList<Cell> &cells, bool ymd, QString *error) {
  // A gap is read through operator[] as an empty string, so every line has lastColumn fields.
  // Cells at (1,1) and (2,3) give the lines "x;;" and ";;y".
  std::map<int, std::map<int, QString>> grid;
  int lastRow = 0, lastColumn = 0;
  for (const Cell &c : cells) {
    grid[c.row][c.column] = csvText(c.value, ymd);
    lastRow = std::max(lastRow, c.row);
    lastColumn = std::max(lastColumn, c.column);
  }
  QByteArray bytes;
  for (int r = 1; r <= lastRow; ++r) {
    QStringList fields;
    for (int c = 1; c <= lastColumn; ++c) fields << grid[r][c];
    // Fields are joined with ';' and each line ends with CRLF. A row with no cells still becomes a
    // line of empty fields.
    bytes += fields.join(u';').toUtf8() + "\r\n";
  }
  if (!Fixtures::writeFile(path, bytes)) {
    *error = QStringLiteral("não gravou ") + path;
    return false;
  }
  return true;
}

bool writeLegacy(const QString &path, const QList<Cell> &cells, QString *error) {
  QList<Fixtures::XlsCell> out;
  for (const Cell &c : cells) {
    // The xls fixture takes 0-based positions, and Text is the default kind.
    Fixtures::XlsCell x{c.row - 1, c.column - 1, Fixtures::XlsCell::Kind::Text, {}, 0};
    if (c.value.typeId() == QMetaType::QDate) {
      x.kind = Fixtures::XlsCell::Kind::Date;
      // A date is stored as a number, the serial that Spreadsheet::serialOf gives, marked with the
      // Date kind.
      x.number = Spreadsheet::serialOf(c.value.toDate());
    } else if (c.value.typeId() == QMetaType::Double || c.value.typeId() == QMetaType::Int) {
      x.kind = Fixtures::XlsCell::Kind::Number;
      x.number = c.value.toDouble();
    } else {
      x.text = c.value.toString();
    }
    out << x;
  }
  if (!Fixtures::writeXls(path, out, {})) {
    *error = QStringLiteral("não gravou ") + path;
    return false;
  }
  return true;
}

QByteArray escaped(const QString &text) { return text.toHtmlEscaped().toUtf8(); }

bool writeOpenDocument(const QString &path, const QList<Cell> &cells, QString *error) {
  std::map<int, std::map<int, QVariant>> grid;
  int lastRow = 0;
  for (const Cell &c : cells) {
    grid[c.row][c.column] = c.value;
    lastRow = std::max(lastRow, c.row);
  }
  // Only the table element is built here; Fixtures::writeOds wraps it into the file.
  QByteArray body = "<table:table table:name=\"Extrato\">";
  for (int r = 1; r <= lastRow; ++r) {
    body += "<table:table-row>";
    int column = 1;
    for (const auto &[c, v] : grid[r]) {
      // A gap before a cell becomes one empty cell with a repeat count. With cells at columns 1
      // and 4, column is 2 after the first cell, so 2 empty cells are repeated.
      if (c > column)
        body += "<table:table-cell table:number-columns-repeated=\"" + QByteArray::number(c - column) + "\"/>";
      if (v.typeId() == QMetaType::QDate)
        body += "<table:table-cell office:value-type=\"date\" office:date-value=\"" +
                v.toDate().toString(Qt::ISODate).toLatin1() + "\"><text:p>" +
                v.toDate().toString(QStringLiteral("dd/MM/yyyy")).toLatin1() + "</text:p></table:table-cell>";
      else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
        body += "<table:table-cell office:value-type=\"float\" office:value=\"" + QByteArray::number(v.toDouble()) +
                "\"><text:p>" + QByteArray::number(v.toDouble()) + "</text:p></table:table-cell>";
      else
        body += "<table:table-cell office:value-type=\"string\"><text:p>" + escaped(v.toString()) +
                "</text:p></table:table-cell>";
      column = c + 1;
    }
    // A row without cells still gets one empty cell, so its row element is not empty.
    if (grid[r].empty()) body += "<table:table-cell/>";
    body += "</table:table-row>";
  }
  body += "</table:table>";
  if (!Fixtures::writeOds(path, body)) {
    *error = QStringLiteral("não gravou ") + path;
    return false;
  }
  return true;
}

}  // namespace

// The suffix match is case-sensitive, so a path ending in ".XLSX" falls through to the
// unknown-format error.
bool write(const QString &path, const QList<Cell> &cells, bool ymdDates, QString *error) {
  if (path.endsWith(QLatin1String(".xlsx"))) return writeXlsx(path, cells, error);
  if (path.endsWith(QLatin1String(".csv"))) return writeCsv(path, cells, ymdDates, error);
  if (path.endsWith(QLatin1String(".xls"))) return writeLegacy(path, cells, error);
  if (path.endsWith(QLatin1String(".ods"))) return writeOpenDocument(path, cells, error);
  *error = QStringLiteral("formato desconhecido: ") + path;
  return false;
}

}  // namespace StatementFiles
