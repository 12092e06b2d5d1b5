/*
 * Writes a one-sheet workbook from a list of cells, as .xlsx or .csv depending on the path's
 * suffix. The cells are first gathered into a grid keyed by row and then by column, so both
 * writers walk it in ascending order. The xlsx path builds each package part as an in-memory
 * string, types each cell by its QVariant type, and zips the parts with QuaZip. The csv path pads
 * skipped rows and columns with empty fields and saves through QSaveFile.
 */
#include "common/spreadsheet/sheetwriter.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <map>

#include "common/spreadsheet/cellvalue.h"

namespace Spreadsheet {

namespace {

using Grid = std::map<int, std::map<int, QVariant>>;

// The ordered maps sort rows and columns. A later cell at the same position overwrites the earlier
// one.
Grid gridOf(const QList<WrittenCell> &cells) {
  Grid grid;
  for (const WrittenCell &c : cells) grid[c.row][c.column] = c.value;
  return grid;
}

// Only these four types count as numbers. Anything else, including a numeric string, is written as
// text.
bool isNumber(const QVariant &v) {
  const int type = v.typeId();
  return type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong ||
         type == QMetaType::Float;
}

// "A1" for row 1, column 1.
QByteArray reference(int row, int column) {
  QByteArray letters;
  // Bijective base 26. For column 28, the first pass gives (27 % 26) = 1, 'B', and c becomes 27 /
  // 26 = 1; the second pass gives 0, 'A'. That yields "AB", and row 3 makes it "AB3". A column
  // below 1 adds no letters.
  for (int c = column; c > 0; c = (c - 1) / 26) letters.prepend(char('A' + (c - 1) % 26));
  return letters + QByteArray::number(row);
}

// HTML escaping also covers the characters that XML text cannot hold raw.
QByteArray escaped(const QString &text) { return text.toHtmlEscaped().toUtf8(); }

const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Each grid row becomes a row element, even when every one of its cells is skipped.
QByteArray sheetXml(const Grid &grid) {
  QByteArray rows;
  for (const auto &[row, columns] : grid) {
    rows += "<row r=\"" + QByteArray::number(row) + "\">";
    for (const auto &[column, value] : columns) {
      const QByteArray r = reference(row, column);
      // Dates are tested first. An invalid date writes no cell. A valid one uses style 1, which
      // styles.xml defines as the dd/mm/yyyy format, and the serial day is written without
      // decimals.
      if (value.typeId() == QMetaType::QDate) {
        if (!value.toDate().isValid()) continue;
        rows += "<c r=\"" + r + "\" s=\"1\"><v>" + QByteArray::number(serialOf(value.toDate()), 'f', 0) + "</v></c>";
      } else if (isNumber(value)) {
        // Fifteen significant digits, so 0.1 is written as "0.1" and not with its full binary
        // expansion.
        rows += "<c r=\"" + r + "\"><v>" + QByteArray::number(value.toDouble(), 'g', 15) + "</v></c>";
      } else if (!value.toString().isEmpty()) {
        // Empty texts write no cell. Text goes inline, so no shared-strings part is needed, and
        // xml:space="preserve" keeps leading and trailing spaces.
        rows += "<c r=\"" + r + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + escaped(value.toString()) +
                "</t></is></c>";
      }
    }
    rows += "</row>";
  }
  return kXmlHead + QByteArray("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                               "<sheetData>") +
         rows + "</sheetData></worksheet>";
}

// The content types, relationships and workbook parts name each other by path. The s="1" written
// for dates relies on the second cellXfs entry being numFmtId 164. Renaming a part means changing
// every reference to it.
bool writeXlsx(const QString &path, const Grid &grid, QString *error) {
  const QList<std::pair<QString, QByteArray>> parts{
      {QStringLiteral("[Content_Types].xml"),
       kXmlHead + QByteArray(
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" "
                      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                      "<Override PartName=\"/xl/workbook.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                      "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                      "<Override PartName=\"/xl/styles.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                      "</Types>")},
      {QStringLiteral("_rels/.rels"),
       kXmlHead + QByteArray("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                             "2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>")},
      {QStringLiteral("xl/workbook.xml"),
       kXmlHead + QByteArray("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                             "<sheets><sheet name=\"Extrato\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")},
      {QStringLiteral("xl/_rels/workbook.xml.rels"),
       kXmlHead + QByteArray("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                             "2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                             "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                             "2006/relationships/styles\" Target=\"styles.xml\"/></Relationships>")},
      // style 0 general, style 1 a date shown dd/mm/yyyy
      {QStringLiteral("xl/styles.xml"),
       kXmlHead + QByteArray("<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                             "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/></numFmts>"
                             "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                             "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
                             "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
                             "<borders count=\"1\"><border/></borders>"
                             "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
                             "</cellStyleXfs><cellXfs count=\"2\">"
                             "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                             "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                             "applyNumberFormat=\"1\"/></cellXfs></styleSheet>")},
      {QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml(grid)},
  };
  QFile::remove(path);
  QuaZip zip(path);
  if (!zip.open(QuaZip::mdCreate)) {
    *error = QStringLiteral("Não foi possível gravar %1.").arg(path);
    return false;
  }
  // Each part is opened, written in full and closed in turn. A short write counts as a failure.
  for (const auto &[name, data] : parts) {
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || file.write(data) != data.size()) {
      *error = QStringLiteral("Não foi possível gravar %1.").arg(path);
      return false;
    }
    file.close();
  }
  zip.close();
  // The close call writes the archive's directory, so its error is checked only after closing.
  if (zip.getZipError() != ZIP_OK) {
    *error = QStringLiteral("Não foi possível gravar %1.").arg(path);
    return false;
  }
  return true;
}

// Null or other values fall through to their toString() text.
QString csvField(const QVariant &value, CsvDates dates) {
  if (value.typeId() == QMetaType::QDate)
    return value.toDate().toString(dates == CsvDates::DayMonthYear ? QStringLiteral("dd/MM/yyyy")
                                                                   : QStringLiteral("yyyy-MM-dd"));
  // Numbers always get two decimals with a comma and no grouping: 1234.5 becomes "1234.50" and
  // then "1234,50".
  if (isNumber(value)) return QString::number(value.toDouble(), 'f', 2).replace(u'.', u',');
  QString text = value.toString();
  // A field is quoted only when it holds the separator, a quote or a newline. Inner quotes are
  // doubled, so a"b becomes "a""b".
  if (text.contains(u';') || text.contains(u'"') || text.contains(u'\n'))
    text = u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
  return text;
}

bool writeCsv(const QString &path, const Grid &grid, CsvDates dates, QString *error) {
  // The widest column over all rows sets how many fields every line has.
  int lastColumn = 0;
  for (const auto &[row, columns] : grid)
    if (!columns.empty()) lastColumn = std::max(lastColumn, columns.rbegin()->first);
  QByteArray text;
  int nextRow = 1;
  for (const auto &[row, columns] : grid) {
    // Missing rows from row 1 up to this one become lines of lastColumn - 1 separators. With rows
    // 1 and 3 and lastColumn 4, row 2 is written as ";;;".
    for (; nextRow < row; ++nextRow) text += QByteArray(std::max(0, lastColumn - 1), ';') + "\r\n";
    // Starts with lastColumn empty fields; columns are counted from 1, hence column - 1.
    QStringList fields(lastColumn);
    for (const auto &[column, value] : columns) fields[column - 1] = csvField(value, dates);
    text += fields.join(u';').toUtf8() + "\r\n";
    nextRow = row + 1;
  }
  QSaveFile file(path);
  // QSaveFile replaces the target only when commit() succeeds, so a failed write leaves any
  // earlier file at the path in place.
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
    *error = QStringLiteral("Não foi possível gravar %1.").arg(path);
    return false;
  }
  return true;
}

}  // namespace

bool writeSheet(const QString &path, const QList<WrittenCell> &cells, QString *error, CsvDates csvDates) {
  const QString lower = path.toLower();
  // The suffix match ignores case, so ".XLSX" also selects xlsx.
  if (lower.endsWith(QLatin1String(".xlsx"))) return writeXlsx(path, gridOf(cells), error);
  if (lower.endsWith(QLatin1String(".csv"))) return writeCsv(path, gridOf(cells), csvDates, error);
  *error = QStringLiteral("Formato de planilha não gravado: %1").arg(path);
  return false;
}

}  // namespace Spreadsheet
