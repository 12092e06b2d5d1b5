/*
 * Turns a report's values into typed cells and writes them out as CSV, .xlsx or .xls. Cell::of
 * prints a value with format(), then reads the printed text back: as a date, or as an exact scaled
 * integer with its number of decimals. It falls back to plain text when neither reading works. The
 * writers use the cell kinds, not the printed text, so the CSV, the xlsx XML and the xls cells all
 * carry the same exact numbers. Every output is built whole in memory and handed to saveWhole, so
 * a failure leaves any existing file as it was.
 */
#include "common/report/table.h"

#include "common/report/format.h"
#include "common/spreadsheet/xlswriter.h"

#include <QBuffer>
#include <cmath>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace Report {

namespace {

// Only the mask's first ';'-separated section decides the cell kind. For "#,##0.00;x" the core is
// "#,##0.00".
QString maskCore(const QString &mask) { return mask.section(u';', 0, 0); }

// Any 'd', 'M' or 'y' makes a date mask, so "dd/MM/yyyy" and "MM/yy" both count.
bool isDateMaskText(const QString &mask) {
  for (const QChar c : mask)
    if (c == u'd' || c == u'M' || c == u'y') return true;
  return false;
}

// Time letters count only in a mask without date letters, so "dd/MM/yyyy hh:mm" is a date mask and
// "hh:mm" a time mask.
bool isTimeMaskText(const QString &mask) {
  if (isDateMaskText(mask)) return false;
  for (const QChar c : mask)
    if (c == u'h' || c == u'H' || c == u'm' || c == u's') return true;
  return false;
}

// A number mask is made of '#', '0', ',' and '.' (with literal text around); digit patterns use '9'.
bool isNumberMask(const QString &core) {
  // Besides needing '#' or '0', a mask that holds '9' or a date letter is rejected, so a digit
  // pattern such as "999-99" is not a number.
  static const QRegularExpression pattern(QStringLiteral("[#0]"));
  return core.contains(pattern) && !core.contains(u'9') && !isDateMaskText(core);
}

// Only QDate and QDateTime values count; a date held as text is not a date value here.
bool isDateValue(const QVariant &v) {
  return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}


// The number the page prints in `printed`, read back with the report locale's separators: sign,
// digits with their grouping, decimals. Literal text around it (a currency sign) is left out.
bool readPrinted(const QString &printed, std::int64_t *scaled, int *decimals) {
  // The locale's separators shape the pattern, so the read-back matches exactly what format()
  // printed.
  const QLocale loc = locale();
  const QString group = QRegularExpression::escape(loc.groupSeparator());
  const QString point = QRegularExpression::escape(loc.decimalPoint());
  // The lazy non-digit prefix skips a leading currency sign. The digits are either properly
  // grouped thousands or an ungrouped run, and the trailing \D* allows a suffix.
  const QRegularExpression number(QStringLiteral("^\\D*?(%1)?(\\d{1,3}(?:%2\\d{3})+|\\d+)(?:%3(\\d+))?\\D*$")
                                      .arg(QRegularExpression::escape(loc.negativeSign()), group, point));
  const QRegularExpressionMatch m = number.match(printed.trimmed());
  if (!m.hasMatch()) return false;
  // With '.' grouping and ',' as the point, "R$ 1.234,56" gives whole "1234" and fraction "56", so
  // scaled is 123456 and decimals is 2.
  const QString whole = m.captured(2).remove(loc.groupSeparator());
  const QString fraction = m.captured(3);
  // Eighteen digits always fit in an int64, so a longer number is refused rather than overflowed,
  // and the cell stays text.
  if (whole.size() + fraction.size() > 18) return false;
  bool ok = false;
  const std::int64_t digits = (whole + fraction).toLongLong(&ok);
  if (!ok) return false;
  *scaled = m.captured(1).isEmpty() ? digits : -digits;
  *decimals = int(fraction.size());
  return true;
}

// Puts a ',' before the last `decimals` digits, padding with zeros so there is always a digit
// before the comma. For example, (5, 2) gives "005" and then "0,05", and (-1234, 2) gives
// "-12,34".
QString decimalText(std::int64_t scaled, int decimals) {
  const bool negative = scaled < 0;
  QString digits = QString::number(negative ? -scaled : scaled);
  if (decimals > 0) {
    if (digits.size() <= decimals) digits.prepend(QString(decimals + 1 - digits.size(), u'0'));
    digits.insert(digits.size() - decimals, u',');
  }
  return negative ? u'-' + digits : digits;
}

// The value as the spreadsheet's number: a decimal with a point.
QString xmlNumber(std::int64_t scaled, int decimals) { return decimalText(scaled, decimals).replace(u',', u'.'); }

}  // namespace

// An empty text is an Empty cell, so a blank printed value writes nothing in every output.
Cell Cell::ofText(const QString &text) {
  Cell c;
  c.text = text;
  c.kind = text.isEmpty() ? Kind::Empty : Kind::Text;
  return c;
}

Cell Cell::of(const QVariant &value, const QString &mask) {
  // format() runs first, and the cell keeps its output as `text` whatever kind it becomes.
  const QString printed = format(value, mask);
  Cell c = ofText(printed);
  if (printed.isEmpty()) return c;
  const QString core = maskCore(mask);
  const bool dateMask = isDateMaskText(core);
  // A time value under a time mask skips this branch and stays text, since isNumberMask rejects
  // such masks.
  if ((dateMask || (core.isEmpty() && isDateValue(value))) && !isTimeMaskText(core)) {
    QDate date = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
    // When the value is not a date (text such as "25/03/2024 10:00"), the first ten printed
    // characters are parsed. If that fails too, the cell stays text.
    if (!date.isValid()) date = QDate::fromString(printed.left(10), QStringLiteral("dd/MM/yyyy"));
    if (date.isValid()) {
      c.kind = Kind::Date;
      c.date = date;
    }
    return c;
  }
  // An empty mask also gives a number when the value itself is numeric.
  if (isNumberMask(core) || (core.isEmpty() && isNumeric(value))) {
    // a code padded with zeros ("000123") is text: as a number it would lose them
    static const QRegularExpression padded(QStringLiteral("^00+$"));
    // This matches only a core made wholly of two or more zeros, such as "000000".
    if (core.contains(padded)) return c;
    std::int64_t scaled = 0;
    int decimals = 0;
    // If the printed text cannot be read back as a number, the cell keeps its Text kind.
    if (!readPrinted(printed, &scaled, &decimals)) return c;
    // Only a two-decimal reading under the currency mask becomes an Amount. For example,
    // "1.234,56" gives 123456 centavos.
    if (core.contains(QLatin1String("#,##0.00")) && decimals == 2) {
      c.kind = Kind::Amount;
      c.amount = Money::fromCentavos(scaled);
    } else {
      c.kind = decimals == 0 ? Kind::Integer : Kind::Number;
    }
    // scaled and decimals are also set for an Amount, although the writers read `amount` for that
    // kind.
    c.scaled = scaled;
    c.decimals = decimals;
  }
  return c;
}

// Amounts and numbers are rebuilt from their exact values, with a decimal comma and no grouping:
// 150 centavos gives "1,50".
QString csvField(const Cell &cell) {
  switch (cell.kind) {
    case Cell::Kind::Empty:
      return {};
    case Cell::Kind::Text:
      return cell.text;
    case Cell::Kind::Amount:
      return decimalText(cell.amount.centavos(), 2);
    case Cell::Kind::Integer:
    case Cell::Kind::Number:
      return decimalText(cell.scaled, cell.decimals);
    case Cell::Kind::Date:
      return cell.date.toString(QStringLiteral("dd/MM/yyyy"));
  }
  return {};
}

namespace {

// A field is wrapped in quotes only when it holds the separator, a quote or a line break; inner
// quotes are doubled, so a"b becomes "a""b".
QString quoted(const QString &field) {
  if (!field.contains(u';') && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r'))
    return field;
  return u'"' + QString(field).replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
}

QString csvLine(const QStringList &fields) {
  QStringList out;
  out.reserve(fields.size());
  for (const QString &f : fields) out << quoted(f);
  return out.join(u';') + QStringLiteral("\r\n");
}

// QSaveFile writes to a temporary file and replaces the target only on commit(). A failed open, a
// short write or a failed commit therefore leaves the old file intact.
bool saveWhole(const QByteArray &data, const QString &path, QString *error) {
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit()) return true;
  if (error)
    *error = QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                 .arg(QFileInfo(path).absoluteFilePath(), file.errorString());
  return false;
}

// "A1", "B7", "AA10": columns and rows from 0.
QString cellName(int column, int row) {
  // Bijective base 26. For column 27, c=28 gives 'B', then c=1 gives 'A', so the name is "AB" and
  // row 0 makes "AB1".
  QString letters;
  for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
  return letters + QString::number(row + 1);
}

// Days since 30/12/1899, the spreadsheet's date serial.
qint64 serialOf(const QDate &date) { return QDate(1899, 12, 30).daysTo(date); }

// The style indexes of styles.xml below.
enum Style { Plain = 0, Bold = 1, DateStyle = 2, AmountStyle = 3 };

// The xf entries in cellXfs must stay in the order of the Style enum, because cells refer to them
// by index.
QByteArray stylesXml() {
  return QByteArrayLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/></numFmts>"
      "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
      "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
      "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
      "<cellXfs count=\"4\">"
      "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
      "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
      "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
      "<xf numFmtId=\"4\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
      "</cellXfs>"
      "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
      "</styleSheet>");
}

// Inline strings keep the package without a shared-strings part. The s attribute is left off for
// Plain, since style 0 is the default.
void textCell(QXmlStreamWriter &x, const QString &ref, const QString &text, int style) {
  x.writeStartElement(QStringLiteral("c"));
  x.writeAttribute(QStringLiteral("r"), ref);
  x.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
  if (style != Plain) x.writeAttribute(QStringLiteral("s"), QString::number(style));
  x.writeStartElement(QStringLiteral("is"));
  x.writeStartElement(QStringLiteral("t"));
  // Without xml:space="preserve", spreadsheet readers may drop leading or trailing spaces.
  if (text.startsWith(u' ') || text.endsWith(u' ') || text.contains(u'\n'))
    x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
  x.writeCharacters(text);
  x.writeEndElement();
  x.writeEndElement();
  x.writeEndElement();
}

void numberCell(QXmlStreamWriter &x, const QString &ref, const QString &number, int style) {
  x.writeStartElement(QStringLiteral("c"));
  x.writeAttribute(QStringLiteral("r"), ref);
  if (style != Plain) x.writeAttribute(QStringLiteral("s"), QString::number(style));
  x.writeTextElement(QStringLiteral("v"), number);
  x.writeEndElement();
}

QByteArray sheetXml(const Table &table) {
  QByteArray out;
  QXmlStreamWriter x(&out);
  x.writeStartDocument(QStringLiteral("1.0"), true);
  x.writeStartElement(QStringLiteral("worksheet"));
  x.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
  x.writeStartElement(QStringLiteral("sheetData"));
  // The lambda opens a row element with its 1-based number; each caller closes it with
  // writeEndElement.
  auto row = [&](int r) {
    x.writeStartElement(QStringLiteral("row"));
    x.writeAttribute(QStringLiteral("r"), QString::number(r + 1));
  };
  row(0);
  // Titles fill sheet row 1 in bold; data row r goes to sheet row r+2.
  for (int c = 0; c < table.titles.size(); ++c) textCell(x, cellName(c, 0), table.titles.at(c), Bold);
  x.writeEndElement();
  for (int r = 0; r < table.rows.size(); ++r) {
    row(r + 1);
    const QList<Cell> &cells = table.rows.at(r);
    for (int c = 0; c < cells.size(); ++c) {
      const Cell &cell = cells.at(c);
      const QString ref = cellName(c, r + 1);
      switch (cell.kind) {
        case Cell::Kind::Empty:
          // Nothing is written for an empty cell. Later cells still take their names from their
          // column index, so they keep their place.
          break;
        case Cell::Kind::Text:
          textCell(x, ref, cell.text, Plain);
          break;
        case Cell::Kind::Amount:
          numberCell(x, ref, xmlNumber(cell.amount.centavos(), 2), AmountStyle);
          break;
        case Cell::Kind::Integer:
        case Cell::Kind::Number:
          numberCell(x, ref, xmlNumber(cell.scaled, cell.decimals), Plain);
          break;
        case Cell::Kind::Date:
          // Dates are written as day serials, for example 01/01/1900 becomes 2, and the DateStyle
          // format shows them as dates.
          numberCell(x, ref, QString::number(serialOf(cell.date)), DateStyle);
          break;
      }
    }
    x.writeEndElement();
  }
  x.writeEndElement();  // sheetData
  x.writeEndElement();  // worksheet
  x.writeEndDocument();
  return out;
}

// The r:id "rId1" must match the relationship in xl/_rels/workbook.xml.rels that points to
// worksheets/sheet1.xml.
QByteArray workbookXml(const QString &sheetName) {
  QByteArray out;
  QXmlStreamWriter x(&out);
  x.writeStartDocument(QStringLiteral("1.0"), true);
  x.writeStartElement(QStringLiteral("workbook"));
  x.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
  x.writeNamespace(QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                   QStringLiteral("r"));
  x.writeStartElement(QStringLiteral("sheets"));
  x.writeStartElement(QStringLiteral("sheet"));
  x.writeAttribute(QStringLiteral("name"), sheetName);
  x.writeAttribute(QStringLiteral("sheetId"), QStringLiteral("1"));
  x.writeAttribute(QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                   QStringLiteral("id"), QStringLiteral("rId1"));
  x.writeEndElement();
  x.writeEndElement();
  x.writeEndElement();
  x.writeEndDocument();
  return out;
}

// A sheet name: at most 31 characters, none of []:*?/\ .
QString sheetTitle(const QString &name) {
  QString title = name;
  static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\]"));
  title.replace(forbidden, QStringLiteral(" "));
  title = title.trimmed().left(31);
  // A name left empty after cleaning, or never given, becomes "Relatório".
  return title.isEmpty() ? QStringLiteral("Relatório") : title;
}

}  // namespace

// Every row goes through csvField and csvLine, just like the titles line.
QByteArray csv(const Table &table) {
  QString text;
  text += csvLine(table.titles);
  for (const QList<Cell> &row : table.rows) {
    QStringList fields;
    fields.reserve(row.size());
    for (const Cell &cell : row) fields << csvField(cell);
    text += csvLine(fields);
  }
  // The byte-order mark goes before the UTF-8 text, as table.h describes.
  return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

bool writeCsv(const Table &table, const QString &path, QString *error) { return saveWhole(csv(table), path, error); }

bool writeXlsx(const Table &table, const QString &path, QString *error, const QString &sheetName) {
  // Each pair is a zip entry name and its contents. The content types and both relationship parts
  // refer to these same entry names, so renaming one means editing the others.
  const QList<std::pair<QString, QByteArray>> parts{
      {QStringLiteral("[Content_Types].xml"),
       QByteArrayLiteral(
           "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
           "<Override PartName=\"/xl/styles.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
           "</Types>")},
      {QStringLiteral("_rels/.rels"),
       QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" "
                         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                         "officeDocument\" Target=\"xl/workbook.xml\"/>"
                         "</Relationships>")},
      {QStringLiteral("xl/_rels/workbook.xml.rels"),
       QByteArrayLiteral(
           "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
           "Target=\"worksheets/sheet1.xml\"/>"
           "<Relationship Id=\"rId2\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
           "</Relationships>")},
      {QStringLiteral("xl/workbook.xml"), workbookXml(sheetTitle(sheetName))},
      {QStringLiteral("xl/styles.xml"), stylesXml()},
      {QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml(table)},
  };
  // The zip is built in memory first, so a failure while zipping never touches the file at `path`.
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  bool zipped = false;
  {
    // The inner scope destroys the QuaZip before buffer.data() is read.
    QuaZip zip(&buffer);
    if (zip.open(QuaZip::mdCreate)) {
      zipped = true;
      for (const auto &[name, data] : parts) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name))) {
          zipped = false;
          break;
        }
        // A short write marks the whole workbook as failed.
        zipped = file.write(data) == data.size();
        file.close();
        if (!zipped || file.getZipError() != ZIP_OK) {
          zipped = false;
          break;
        }
      }
      // close() finishes the archive, and its error is checked separately from the entry errors.
      zip.close();
      zipped = zipped && zip.getZipError() == ZIP_OK;
    }
  }
  if (!zipped) {
    if (error) *error = QStringLiteral("Não foi possível montar a planilha %1.").arg(QFileInfo(path).absoluteFilePath());
    return false;
  }
  return saveWhole(buffer.data(), path, error);
}

bool writeXls(const Table &table, const QString &path, QString *error, const QString &sheetName) {
  using Spreadsheet::XlsCell;
  QList<XlsCell> cells;
  // Titles go to row 0, and each data row r goes to row r+1.
  for (int c = 0; c < table.titles.size(); ++c)
    cells.append(XlsCell::ofText(0, c, table.titles.at(c), true));
  for (int r = 0; r < table.rows.size(); ++r) {
    const QList<Cell> &row = table.rows.at(r);
    for (int c = 0; c < row.size(); ++c) {
      const Cell &cell = row.at(c);
      switch (cell.kind) {
        case Cell::Kind::Empty:
          break;
        case Cell::Kind::Text:
          cells.append(XlsCell::ofText(r + 1, c, cell.text));
          break;
        case Cell::Kind::Amount:
          // An amount goes as its value in whole units: 12345 centavos becomes 123.45.
          cells.append(XlsCell::ofAmount(r + 1, c, double(cell.amount.centavos()) / 100));
          break;
        case Cell::Kind::Integer:
        case Cell::Kind::Number:
          // The exact scaled value becomes a double, for example 12345 with 2 decimals gives
          // 123.45.
          cells.append(XlsCell::ofNumber(r + 1, c, double(cell.scaled) / std::pow(10.0, cell.decimals)));
          break;
        case Cell::Kind::Date:
          cells.append(XlsCell::ofDate(r + 1, c, cell.date));
          break;
      }
    }
  }
  QString reason;
  const QByteArray bytes = Spreadsheet::xlsWorkbook(sheetTitle(sheetName), cells, &reason);
  // An empty result means xlsWorkbook failed, and its reason becomes the caller's message.
  if (bytes.isEmpty()) {
    if (error) *error = reason;
    return false;
  }
  return saveWhole(bytes, path, error);
}

}  // namespace Report
