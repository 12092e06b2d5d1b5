// OpenDocument spreadsheets (.ods), read from their content.xml in one streaming pass. The cells say
// what they hold (office:value-type), so a date stays a date and a formula gives its stored result.
// Repeated rows and cells are kept once with their count, never cell by cell, and a count that
// would take a value past the end of a sheet is an error.

#include "common/spreadsheet/error.h"
#include "common/spreadsheet/sheetsource.h"
#include "common/spreadsheet/sheetstore.h"
#include "common/spreadsheet/xmlscanner.h"
#include "common/spreadsheet/zipmember.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace Spreadsheet {

namespace {

constexpr qint64 maxContentBytes = qint64(1) << 30;
// No cell of a statement holds a text near this; past it the file is refused, not read into memory.
constexpr size_t maxCellTextBytes = 1 << 20;
constexpr int maxSpaces = 32767;

const QString contentPart = QStringLiteral("content.xml");

QString absurdCountReason() {
  return QStringLiteral(
      "o arquivo está danificado: content.xml repete linhas, células ou espaços além do tamanho de uma "
      "planilha (1.048.576 linhas por 16.384 colunas).");
}

// "PT10H20M30S" as a fraction of a day.
double durationOf(std::string_view text) {
  double seconds = 0;
  double number = 0;
  double scale = 0;  // digits after the decimal point
  bool inTime = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      if (scale > 0) {
        number += (c - '0') / scale;
        scale *= 10;
      } else {
        number = number * 10 + (c - '0');
      }
    } else if (c == '.' || c == ',') {
      scale = 10;
    } else {
      if (c == 'T')
        inTime = true;
      else if (c == 'D')
        seconds += number * 86400;
      else if (c == 'H')
        seconds += number * 3600;
      else if (c == 'M' && inTime)
        seconds += number * 60;
      else if (c == 'S')
        seconds += number;
      number = 0;
      scale = 0;
    }
  }
  return (text.substr(0, 1) == "-" ? -seconds : seconds) / 86400.0;
}

bool parseNumber(std::string_view text, double &value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// A repetition count: a whole number from 1; nothing else is one.
bool parseCount(std::string_view text, qint64 &count) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && count >= 1;
}

// Kept runs: a value repeated over count columns, and rows repeated over count rows.
struct CellRun {
  StoredPayload payload;
  quint32 column;
  quint32 count;
  CellValue::Kind kind;
  NumberStyle style;
};

struct RowRun {
  quint32 row;
  quint32 count;
  quint32 firstCell;
  quint32 cellCount;
};

// The qualified names of what is read, with the prefixes the document gives its namespaces.
struct Names {
  std::string table, row, cell, coveredCell, paragraph, heading, space, tab, lineBreak;
  std::string rowsRepeated, columnsRepeated, formula, valueType, value, dateValue, timeValue, booleanValue, stringValue,
      spaceCount, calcValueType;

  explicit Names(const XmlScanner &root) {
    auto prefixOf = [&](std::string_view uri, std::string_view usual) -> std::string {
      for (const XmlScanner::Attribute &a : root.attributes()) {
        if (a.value != uri) continue;
        if (a.name == "xmlns") return {};
        if (a.name.substr(0, 6) == "xmlns:") return std::string(a.name.substr(6)) + ':';
      }
      return std::string(usual) + ':';
    };
    const std::string t = prefixOf("urn:oasis:names:tc:opendocument:xmlns:table:1.0", "table");
    const std::string o = prefixOf("urn:oasis:names:tc:opendocument:xmlns:office:1.0", "office");
    const std::string x = prefixOf("urn:oasis:names:tc:opendocument:xmlns:text:1.0", "text");
    const std::string c = prefixOf("urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0", "calcext");
    table = t + "table";
    row = t + "table-row";
    cell = t + "table-cell";
    coveredCell = t + "covered-table-cell";
    rowsRepeated = t + "number-rows-repeated";
    columnsRepeated = t + "number-columns-repeated";
    formula = t + "formula";
    paragraph = x + "p";
    heading = x + "h";
    space = x + "s";
    tab = x + "tab";
    lineBreak = x + "line-break";
    spaceCount = x + "c";
    valueType = o + "value-type";
    value = o + "value";
    dateValue = o + "date-value";
    timeValue = o + "time-value";
    booleanValue = o + "boolean-value";
    stringValue = o + "string-value";
    calcValueType = c + "value-type";
  }
};

class OdsSource : public SheetSource {
 public:
  explicit OdsSource(const QString &path) {
    ZipPackage package(path);
    if (!package.has(contentPart)) throw Error(damagedFileReason());
    read(package);
    package.verifyOthers({contentPart});
  }

  CellValue cell(int row, int column) const override {
    const CellRun *run = find(row, column);
    return run ? cellOf(run->kind, run->style, run->payload, m_texts) : CellValue();
  }

  int rowCount() const override { return m_rows.empty() ? 0 : int(m_rows.back().row + m_rows.back().count); }
  int columnCount() const override { return m_columns; }
  int columnCount(int row) const override {
    const RowRun *rowRun = findRow(row);
    if (!rowRun) return 0;
    const CellRun &last = m_cells[rowRun->firstCell + rowRun->cellCount - 1];
    return int(last.column + last.count);
  }

 private:
  const RowRun *findRow(int row) const {
    if (row < 0) return nullptr;
    auto after = std::upper_bound(m_rows.begin(), m_rows.end(), quint32(row),
                                  [](quint32 r, const RowRun &run) { return r < run.row; });
    if (after == m_rows.begin()) return nullptr;
    const RowRun &run = *(after - 1);
    return quint32(row) < run.row + run.count ? &run : nullptr;
  }

  const CellRun *find(int row, int column) const {
    const RowRun *rowRun = findRow(row);
    if (!rowRun || column < 0) return nullptr;
    const auto first = m_cells.begin() + rowRun->firstCell;
    const auto last = first + rowRun->cellCount;
    auto after =
        std::upper_bound(first, last, quint32(column), [](quint32 c, const CellRun &run) { return c < run.column; });
    if (after == first) return nullptr;
    const CellRun &run = *(after - 1);
    return quint32(column) < run.column + run.count ? &run : nullptr;
  }

  void read(ZipPackage &package) {
    ZipMemberReader member(package.zip(), contentPart, maxContentBytes);
    ZipMemberReadAhead inflated(member);
    XmlScanner xml([&inflated](char *buffer, qsizetype capacity) { return inflated.read(buffer, capacity); },
                   contentPart);
    if (xml.next() != XmlScanner::Token::StartElement) xml.fail();
    const Names names(xml);

    bool tableSeen = false;
    int tableDepth = 0;
    qint64 row = 0;
    for (XmlScanner::Token token; (token = xml.next()) != XmlScanner::Token::End;) {
      if (token == XmlScanner::Token::EndElement && tableDepth > 0 && xml.depth() == tableDepth) break;
      if (token != XmlScanner::Token::StartElement) continue;
      const std::string_view name = xml.qualifiedName();
      if (tableDepth == 0) {
        if (name == names.table) {
          tableSeen = true;
          tableDepth = xml.depth();
        }
      } else if (name == names.row) {
        row = readRow(xml, names, row);
      } else if (name == names.table) {
        xml.skipElement();  // a table inside the sheet's structure is no part of its cells
      }
    }
    if (!tableSeen) throw Error(damagedFileReason());
    // The other sheets are not read, but the whole part must be sound for its values to be used.
    std::vector<char> rest(1 << 16);
    while (inflated.read(rest.data(), qsizetype(rest.size())) > 0) {
    }
  }

  // Reads the row element at hand, starting at row; gives the row after it.
  qint64 readRow(XmlScanner &xml, const Names &names, qint64 row) {
    qint64 repeat = 1;
    bool found = false;
    const std::string_view count = xml.qualifiedAttribute(names.rowsRepeated, &found);
    if (found && !parseCount(count, repeat)) xml.fail();
    const size_t firstCell = m_cells.size();
    qint64 column = 0;
    const int rowDepth = xml.depth();
    for (XmlScanner::Token token; (token = xml.next()) != XmlScanner::Token::End;) {
      if (token == XmlScanner::Token::EndElement && xml.depth() == rowDepth) break;
      if (token != XmlScanner::Token::StartElement) continue;
      const std::string_view name = xml.qualifiedName();
      if (name == names.cell || name == names.coveredCell)
        column = readCell(xml, names, column);
      else
        xml.skipElement();
    }
    const size_t cells = m_cells.size() - firstCell;
    if (cells > 0) {
      if (row + repeat > maxSheetRows) throw Error(absurdCountReason());
      qint64 width = 0;
      for (size_t i = firstCell; i < m_cells.size(); ++i) width += m_cells[i].count;
      m_kept += width * repeat;
      if (m_kept > maxKeptCells) throw Error(tooManyCellsReason());
      m_rows.push_back({quint32(row), quint32(repeat), quint32(firstCell), quint32(cells)});
      m_columns = std::max(m_columns, int(m_cells.back().column + m_cells.back().count));
    }
    return std::min<qint64>(row + repeat, maxSheetRows);
  }

  // Reads the cell element at hand, starting at column; gives the column after it.
  qint64 readCell(XmlScanner &xml, const Names &names, qint64 column) {
    qint64 repeat = 1;
    bool found = false;
    const std::string_view count = xml.qualifiedAttribute(names.columnsRepeated, &found);
    if (found && !parseCount(count, repeat)) xml.fail();

    bool hasFormula = false;
    xml.qualifiedAttribute(names.formula, &hasFormula);
    bool typed = false;
    const std::string type(xml.qualifiedAttribute(names.valueType, &typed));
    const std::string calcType(xml.qualifiedAttribute(names.calcValueType));
    auto attribute = [&](const std::string &qualified, bool *present = nullptr) {
      return xml.decoded(xml.qualifiedAttribute(qualified, present));
    };
    const std::string value = attribute(names.value);
    const std::string dateValue = attribute(names.dateValue);
    const std::string timeValue = attribute(names.timeValue);
    const std::string booleanValue = attribute(names.booleanValue);
    bool hasStringValue = false;
    const std::string stringValue = attribute(names.stringValue, &hasStringValue);
    int paragraphs = 0;
    const std::string shown = readParagraphs(xml, names, paragraphs);

    CellValue::Kind kind = CellValue::Kind::Empty;
    NumberStyle style = NumberStyle::Plain;
    StoredPayload payload{};
    auto setText = [&](CellValue::Kind textKind, std::string_view text) {
      kind = textKind;
      payload.text = m_texts.add(text);
    };
    auto unreadable = [&](const QString &reason) { setText(CellValue::Kind::Unreadable, reason.toStdString()); };

    if (calcType == "error") {
      setText(CellValue::Kind::Error, shown);  // a formula whose result is an error: its code, never a 0
    } else if (type == "float" || type == "percentage" || type == "currency") {
      if (parseNumber(value, payload.number))
        kind = CellValue::Kind::Number;
      else
        unreadable(
            QStringLiteral("o valor numérico da célula (\"%1\") não é um número.").arg(QString::fromStdString(value)));
    } else if (type == "date") {
      const QString text = QString::fromStdString(dateValue);
      QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
      if (!moment.isValid()) moment = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
      if (moment.isValid()) {
        kind = CellValue::Kind::Number;
        style = moment.time() == QTime(0, 0) ? NumberStyle::Date : NumberStyle::DateTime;
        payload.number = serialOf(moment);
      } else {
        unreadable(QStringLiteral("a data da célula (\"%1\") não é uma data.").arg(text));
      }
    } else if (type == "time") {
      kind = CellValue::Kind::Number;
      style = NumberStyle::Time;
      payload.number = durationOf(timeValue);
    } else if (type == "boolean") {
      kind = CellValue::Kind::Boolean;
      payload.number = booleanValue == "true" || booleanValue == "1" ? 1.0 : 0.0;
    } else if (type == "string") {
      const std::string &text = hasStringValue ? stringValue : shown;
      if (!text.empty()) setText(CellValue::Kind::Text, text);
    } else if (typed && type != "void") {
      unreadable(
          QStringLiteral("a célula tem um tipo de valor desconhecido (\"%1\").").arg(QString::fromStdString(type)));
    } else if (hasFormula && paragraphs == 0) {
      // With no type a formula's result is an empty text, which the cell shows as an empty
      // paragraph; with no paragraph either, the writer did not calculate it.
      unreadable(
          QStringLiteral("a célula tem uma fórmula sem resultado guardado no arquivo; abra a planilha no "
                         "LibreOffice e salve-a de novo."));
    } else if (!shown.empty()) {
      setText(CellValue::Kind::Text, shown);  // text written without a type
    }

    if (kind != CellValue::Kind::Empty) {
      if (column + repeat > maxSheetColumns) throw Error(absurdCountReason());
      m_cells.push_back({payload, quint32(column), quint32(repeat), kind, style});
    }
    return std::min<qint64>(column + repeat, maxSheetColumns);
  }

  // The cell's paragraphs joined by line breaks, with <text:s text:c="n"/> as n blanks, and how
  // many there are; leaves the reader at the cell's end. Comments on the cell and drawings in it are no part of its
  // value.
  std::string readParagraphs(XmlScanner &xml, const Names &names, int &paragraphs) {
    std::string text;
    const int cellDepth = xml.depth();
    int paragraphDepth = 0;
    for (XmlScanner::Token token; (token = xml.next()) != XmlScanner::Token::End;) {
      if (token == XmlScanner::Token::EndElement) {
        if (xml.depth() == cellDepth) break;
        if (xml.depth() == paragraphDepth) paragraphDepth = 0;
        continue;
      }
      if (token == XmlScanner::Token::Text) {
        if (paragraphDepth > 0) text.append(xml.text());
      } else if (paragraphDepth == 0) {
        const std::string_view name = xml.qualifiedName();
        if (xml.depth() == cellDepth + 1 && (name == names.paragraph || name == names.heading)) {
          if (paragraphs++ > 0) text += '\n';
          paragraphDepth = xml.depth();
        } else {
          xml.skipElement();
        }
      } else {
        const std::string_view name = xml.qualifiedName();
        if (name == names.space) {
          bool found = false;
          const std::string_view count = xml.qualifiedAttribute(names.spaceCount, &found);
          qint64 spaces = 1;
          if (found && (!parseCount(count, spaces) || spaces > maxSpaces)) throw Error(absurdCountReason());
          text.append(size_t(spaces), ' ');
        } else if (name == names.tab) {
          text += '\t';
        } else if (name == names.lineBreak) {
          text += '\n';
        }
      }
      if (text.size() > maxCellTextBytes)
        throw Error(QStringLiteral("o arquivo tem uma célula com texto grande demais (mais de 1 MB) para ser lida."));
    }
    return text;
  }

  TextPool m_texts;
  std::vector<CellRun> m_cells;
  std::vector<RowRun> m_rows;
  qint64 m_kept = 0;
  int m_columns = 0;
};

}  // namespace

std::unique_ptr<SheetSource> openOdsSource(const QString &path) { return std::make_unique<OdsSource>(path); }

}  // namespace Spreadsheet
