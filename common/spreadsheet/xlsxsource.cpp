// .xlsx: the first sheet read in one streaming pass over its XML as it is inflated. Every cell type
// any writer uses is read here (shared and inline strings, numbers with their number formats,
// booleans, ISO dates, error values, formula results), so what the file holds is what the
// reader gives, or an error saying why not; and only the cells that hold something are kept.

#include "common/spreadsheet/error.h"
#include "common/spreadsheet/sheetsource.h"
#include "common/spreadsheet/sheetstore.h"
#include "common/spreadsheet/xlsxpackage.h"
#include "common/spreadsheet/xmlscanner.h"
#include "common/spreadsheet/zipmember.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace Spreadsheet {

namespace {

// Days between the two date systems' day 0.
constexpr double days1904 = 1462.0;
// A sheet part past this, once inflated, would take more than seconds to read.
constexpr qint64 maxSheetBytes = qint64(1) << 30;

QString noFormulaResultReason() {
  return QStringLiteral(
      "a célula tem uma fórmula sem resultado guardado no arquivo; abra a planilha no Excel ou no "
      "LibreOffice e salve-a de novo.");
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

// Plain decimals of up to 15 digits ("1234.56", "-0.5"), nearly every number of a sheet, are
// exact as a whole number divided by a power of ten, both exact doubles: the division rounds
// correctly, as the general conversion would.
bool parsePlainDecimal(std::string_view text, double &value) {
  static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  size_t i = text.front() == '-' ? 1 : 0;
  quint64 mantissa = 0;
  int digits = 0;
  int decimals = -1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      mantissa = mantissa * 10 + quint64(c - '0');
      if (++digits > 15) return false;
      if (decimals >= 0) ++decimals;
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  value = double(mantissa) / powers[std::max(decimals, 0)];
  if (text.front() == '-') value = -value;
  return true;
}

bool parseNumber(std::string_view text, double &value) {
  if (!text.empty() && parsePlainDecimal(text, value)) return true;  // nearly always, as written
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  if (parsePlainDecimal(text, value)) return true;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool parseWhole(std::string_view text, qint64 &value) {
  text = trimmed(text);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// "AB12" as row 11, column 27 counted from 0, within the sheet's limits.
bool parseReference(std::string_view reference, int &row, int &column) {
  size_t i = 0;
  int c = 0;
  for (; i < reference.size(); ++i) {
    const char letter = char(reference[i] & ~0x20);
    if (letter < 'A' || letter > 'Z') break;
    c = c * 26 + (letter - 'A' + 1);
    if (c > maxSheetColumns) return false;
  }
  int r = 0;
  const size_t digits = i;
  for (; i < reference.size() && reference[i] >= '0' && reference[i] <= '9'; ++i) {
    r = r * 10 + (reference[i] - '0');
    if (r > maxSheetRows) return false;
  }
  if (c == 0 || i == digits || i != reference.size() || r < 1) return false;
  row = r - 1;
  column = c - 1;
  return true;
}

// The column of a cell's reference in the row whose number is written rowDigits ("12"): the
// letters read, the digits only compared, as nearly every reference is its row's number.
bool parseColumnInRow(std::string_view reference, std::string_view rowDigits, int row, int &column) {
  size_t i = 0;
  int c = 0;
  for (; i < reference.size() && i < 3; ++i) {
    const char letter = char(reference[i] & ~0x20);
    if (letter < 'A' || letter > 'Z') break;
    c = c * 26 + (letter - 'A' + 1);
  }
  if (c > 0 && c <= maxSheetColumns && reference.substr(i) == rowDigits) {
    column = c - 1;
    return true;
  }
  int r = 0;
  return parseReference(reference, r, column) && r == row;  // written another way, or another row
}

XmlScanner::Source sourceOf(ZipMemberReader &member) {
  return [&member](char *buffer, qsizetype capacity) { return member.read(buffer, capacity); };
}

// The number style of every cell format (the s= of a cell): a cell format names a number format
// by its id, whose code is in the workbook's list unless it is one of the built-in ones.
std::vector<NumberStyle> readStyles(QuaZip &zip, const QString &part) {
  ZipMemberReader member(zip, part, ZipPackage::defaultMaxBytes);
  XmlScanner xml(sourceOf(member), part);
  QHash<int, QString> codes;
  std::vector<int> formats;
  int cellFormatsDepth = 0;
  for (XmlScanner::Token token; (token = xml.next()) != XmlScanner::Token::End;) {
    if (token == XmlScanner::Token::EndElement) {
      if (xml.depth() == cellFormatsDepth) cellFormatsDepth = 0;
      continue;
    }
    if (token != XmlScanner::Token::StartElement) continue;
    const std::string_view name = xml.localName();
    qint64 id = 0;
    if (name == "numFmt") {
      if (parseWhole(xml.attribute("numFmtId"), id))
        codes.insert(int(id), QString::fromStdString(xml.decoded(xml.attribute("formatCode"))));
    } else if (name == "cellXfs") {
      cellFormatsDepth = xml.depth();
    } else if (name == "xf" && cellFormatsDepth > 0 && xml.depth() == cellFormatsDepth + 1) {
      formats.push_back(parseWhole(xml.attribute("numFmtId"), id) && id >= 0 && id < 0x10000 ? int(id) : 0);
    }
  }
  std::vector<NumberStyle> styles;
  styles.reserve(formats.size());
  for (const int id : formats) styles.push_back(numberStyleOf(id, codes.value(id)));
  return styles;
}

// An element inside an <si> or <is>, whose <t> pieces make the text; the phonetic runs (<rPh>)
// guide the reading of Japanese and are no part of it.
void richTextElement(XmlScanner &xml, std::string &text) {
  const std::string_view name = xml.localName();
  if (named(name, "t"))
    text.append(xml.readElementText());
  else if (named(name, "rPh") || named(name, "phoneticPr"))
    xml.skipElement();
}

// The shared texts, turned into the program's texts once: a sheet shows each of them in many
// cells. Their size is bounded as the other texts of a sheet are (half the room, as they are kept
// wider).
QStringList readSharedStrings(QuaZip &zip, const QString &part) {
  QStringList strings;
  qint64 total = 0;
  auto add = [&](std::string_view text) {
    total += qint64(text.size());
    if (total > maxKeptTextBytes / 2) throw Error(tooMuchTextReason());
    strings.append(QString::fromUtf8(text.data(), qsizetype(text.size())));
  };
  ZipMemberReader member(zip, part, ZipPackage::defaultMaxBytes);
  XmlScanner xml(sourceOf(member), part);
  std::string text;
  int itemDepth = 0;
  for (XmlScanner::Token token; (token = xml.next()) != XmlScanner::Token::End;) {
    if (token == XmlScanner::Token::StartElement) {
      if (itemDepth > 0) {
        richTextElement(xml, text);
      } else if (xml.depth() == 2 && named(xml.localName(), "si")) {
        std::string_view plain;
        if (xml.takeNestedText({"t"}, plain)) {  // a text with no runs, nearly always
          add(plain);
          continue;
        }
        itemDepth = xml.depth();
        text.clear();
      }
    } else if (token == XmlScanner::Token::EndElement && xml.depth() == itemDepth) {
      add(text);
      itemDepth = 0;
    }
  }
  return strings;
}

// A text cell's payload with this bit is the index of a shared text, not a text of the pool.
constexpr quint64 sharedText = quint64(1) << 63;

// One kept cell: 16 bytes, for the millions of a large statement.
struct XlsxCell {
  StoredPayload payload;
  quint32 row;
  quint16 column;
  CellValue::Kind kind;
  NumberStyle style;
};
static_assert(sizeof(XlsxCell) == 16);

bool before(const XlsxCell &a, const XlsxCell &b) { return a.row != b.row ? a.row < b.row : a.column < b.column; }

// What is known of the cell being read, until its end tag.
struct PendingCell {
  int row = 0;
  int column = 0;
  int format = 0;
  char type = 'n';  // the first letter of t=: n, s, b, e, d, i (inlineStr), t (str); '?' unknown
  std::string typeName;
  bool hasValue = false;
  bool hasFormula = false;
  bool hasInline = false;
  bool hasNumber = false;  // a number cell's value, taken as it was read
  double number = 0;
  std::string value;

  // Ready for the next cell; the texts keep their room.
  void reset() {
    format = 0;
    type = 'n';
    typeName.clear();
    hasValue = hasFormula = hasInline = hasNumber = false;
    value.clear();
  }
};

class XlsxSource : public SheetSource {
 public:
  explicit XlsxSource(const QString &path) {
    ZipPackage package(path);
    const XlsxLayout layout = readXlsxLayout(package.zip());
    m_date1904 = layout.date1904;
    if (!layout.stylesPart.isEmpty() && package.has(layout.stylesPart))
      m_styles = readStyles(package.zip(), layout.stylesPart);
    // A workbook may name a shared strings part it does not hold: cells that use one then say so.
    if (!layout.sharedStringsPart.isEmpty() && package.has(layout.sharedStringsPart))
      m_sharedStrings = readSharedStrings(package.zip(), layout.sharedStringsPart);
    readSheet(package.zip(), layout.firstSheetPart);
    index();
    package.verifyOthers({layout.firstSheetPart, layout.sharedStringsPart});
  }

  CellValue cell(int row, int column) const override {
    if (row < 0 || row >= m_rows || column < 0) return {};
    const auto first = m_cells.begin() + m_rowStart[size_t(row)];
    const auto last = m_cells.begin() + m_rowStart[size_t(row) + 1];
    // a row filled from its first column holds column c at place c
    auto found = first + column;
    if (column >= last - first || found->column != column) {
      found = std::lower_bound(first, last, column, [](const XlsxCell &cell, int c) { return cell.column < c; });
      if (found == last || found->column != column) return {};
    }
    if (found->kind == CellValue::Kind::Text && (found->payload.text & sharedText))
      return CellValue::ofText(m_sharedStrings.at(qsizetype(found->payload.text & ~sharedText)));
    return cellOf(found->kind, found->style, found->payload, m_texts);
  }

  int rowCount() const override { return m_rows; }
  int columnCount() const override { return m_columns; }
  int columnCount(int row) const override {
    if (row < 0 || row >= m_rows || m_rowStart[size_t(row)] == m_rowStart[size_t(row) + 1]) return 0;
    return m_cells[m_rowStart[size_t(row) + 1] - 1].column + 1;
  }

 private:
  NumberStyle styleOf(int format) const {
    return format >= 0 && size_t(format) < m_styles.size() ? m_styles[size_t(format)] : NumberStyle::Plain;
  }

  void keep(const PendingCell &cell, CellValue::Kind kind, NumberStyle style, StoredPayload payload) {
    if (qint64(m_cells.size()) >= maxKeptCells) throw Error(tooManyCellsReason());
    const XlsxCell kept{payload, quint32(cell.row), quint16(cell.column), kind, style};
    if (!m_cells.empty() && !before(m_cells.back(), kept)) m_sorted = false;
    m_cells.push_back(kept);
  }

  void keepText(const PendingCell &cell, CellValue::Kind kind, std::string_view text) {
    if (kind == CellValue::Kind::Text && text.empty()) return;  // an empty text is an empty cell
    StoredPayload payload;
    payload.text = m_texts.add(text);
    keep(cell, kind, NumberStyle::Plain, payload);
  }

  void keepNumber(const PendingCell &cell, double number, NumberStyle style) {
    StoredPayload payload;
    payload.number =
        m_date1904 && (style == NumberStyle::Date || style == NumberStyle::DateTime) ? number + days1904 : number;
    keep(cell, CellValue::Kind::Number, style, payload);
  }

  void keepUnreadable(const PendingCell &cell, const QString &reason) {
    keepText(cell, CellValue::Kind::Unreadable, reason.toStdString());
  }

  // What the cell holds, by its type; a value that cannot be taken is kept as it is (an error
  // value or an unreadable cell), never as an empty cell or a 0.
  void finish(const PendingCell &cell, const std::string &inlineText) {
    if (cell.hasNumber) {
      keepNumber(cell, cell.number, styleOf(cell.format));
      return;
    }
    const std::string_view value = cell.value;
    const bool noValue = !cell.hasValue || (cell.type != 't' && trimmed(value).empty());
    if (noValue && cell.type != 'i') {
      if (cell.hasFormula) keepUnreadable(cell, noFormulaResultReason());
      return;
    }
    switch (cell.type) {
      case 'n': {
        double number = 0;
        if (parseNumber(value, number))
          keepNumber(cell, number, styleOf(cell.format));
        else
          keepText(cell, CellValue::Kind::Error, value);  // a number cell holding something else
        break;
      }
      case 's': {
        qint64 index = -1;
        if (parseWhole(value, index) && index >= 0 && index < m_sharedStrings.size()) {
          if (m_sharedStrings.at(qsizetype(index)).isEmpty()) break;
          StoredPayload payload;
          payload.text = quint64(index) | sharedText;
          keep(cell, CellValue::Kind::Text, NumberStyle::Plain, payload);
        } else {
          keepUnreadable(cell, QStringLiteral("a célula aponta para o texto compartilhado nº %1, que não existe no "
                                              "arquivo.")
                                   .arg(QString::fromUtf8(value.data(), qsizetype(value.size()))));
        }
        break;
      }
      case 'i':
        keepText(cell, CellValue::Kind::Text, cell.hasInline ? std::string_view(inlineText) : value);
        break;
      case 't':
        keepText(cell, CellValue::Kind::Text, value);
        break;
      case 'b': {
        const std::string_view flag = trimmed(value);
        if (named(flag, "1") || named(flag, "true") || named(flag, "0") || named(flag, "false")) {
          StoredPayload payload;
          payload.number = named(flag, "1") || named(flag, "true") ? 1.0 : 0.0;
          keep(cell, CellValue::Kind::Boolean, NumberStyle::Plain, payload);
        } else {
          keepText(cell, CellValue::Kind::Error, value);
        }
        break;
      }
      case 'e':
        keepText(cell, CellValue::Kind::Error, value);
        break;
      case 'd': {
        const QString text = QString::fromUtf8(value.data(), qsizetype(value.size())).trimmed();
        QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!moment.isValid()) moment = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
        if (!moment.isValid()) {
          keepText(cell, CellValue::Kind::Error, value);
          break;
        }
        NumberStyle style = styleOf(cell.format);
        if (style == NumberStyle::Plain)
          style = moment.time() == QTime(0, 0) ? NumberStyle::Date : NumberStyle::DateTime;
        StoredPayload payload;
        payload.number = serialOf(moment);
        keep(cell, CellValue::Kind::Number, style, payload);
        break;
      }
      default:
        keepUnreadable(cell, QStringLiteral("a célula tem um tipo de valor desconhecido (\"%1\").")
                                 .arg(QString::fromStdString(cell.typeName)));
        break;
    }
  }

  // The text of a cell's <v>: a number cell's number is taken as it is read.
  static void takeValue(PendingCell &cell, std::string_view text) {
    cell.hasValue = true;
    if (cell.type == 'n' && parseNumber(text, cell.number))
      cell.hasNumber = true;
    else
      cell.value.assign(text);
  }

  void readSheet(QuaZip &zip, const QString &part) {
    ZipMemberReader member(zip, part, maxSheetBytes);
    // room for as many cells as the part could hold, made at once: the pages are taken only as
    // cells fill them, and the cells are never copied to a larger place
    m_cells.reserve(size_t(std::min<quint64>(member.size() / 16, maxKeptCells)));
    ZipMemberReadAhead inflated(member);
    XmlScanner xml([&inflated](char *buffer, qsizetype capacity) { return inflated.read(buffer, capacity); }, part);
    if (xml.next() != XmlScanner::Token::StartElement) xml.fail();
    if (xml.localName() != "worksheet")
      throw Error(
          QStringLiteral("a primeira folha da planilha não é uma folha de células (é um gráfico ou "
                         "outro objeto); ponha a folha dos dados em primeiro lugar e salve de novo."));

    int sheetDataDepth = 0;
    int row = -1;
    char rowDigits[12];  // the row's number as references write it
    char *rowDigitsEnd = rowDigits;
    int column = -1;
    bool inRow = false;
    bool inCell = false;
    int inlineDepth = 0;
    PendingCell cell;
    std::string inlineText;

    for (XmlScanner::Token token; (token = xml.next()) != XmlScanner::Token::End;) {
      if (token == XmlScanner::Token::Text) continue;
      const std::string_view name = xml.localName();
      const int depth = xml.depth();
      if (token == XmlScanner::Token::StartElement) {
        if (inCell) {
          if (inlineDepth > 0) {
            richTextElement(xml, inlineText);
          } else if (depth == sheetDataDepth + 3) {
            if (named(name, "v")) {
              takeValue(cell, xml.readElementText());
            } else if (named(name, "f")) {
              cell.hasFormula = true;
              xml.skipElement();
            } else if (named(name, "is")) {
              inlineDepth = depth;
              cell.hasInline = true;
              inlineText.clear();
            } else {
              xml.skipElement();
            }
          }
        } else if (inRow) {
          if (!named(name, "c")) {
            xml.skipElement();
            continue;
          }
          inCell = true;
          cell.reset();
          // r, s and t, taken in one pass: a sheet has millions of cells
          std::string_view reference, style, type;
          bool hasReference = false, hasType = false;
          for (const XmlScanner::Attribute &attribute : xml.attributes()) {
            if (named(attribute.local, "r")) {
              reference = attribute.value;
              hasReference = true;
            } else if (named(attribute.local, "s")) {
              style = attribute.value;
            } else if (named(attribute.local, "t")) {
              type = attribute.value;
              hasType = true;
            }
          }
          if (hasReference) {
            // a cell placed in another row than the one it is in is a damaged sheet
            if (!parseColumnInRow(reference, std::string_view(rowDigits, size_t(rowDigitsEnd - rowDigits)), row,
                                  column))
              xml.fail();
          } else if (++column >= maxSheetColumns) {
            xml.fail();
          }
          cell.row = row;
          cell.column = column;
          qint64 format = 0;
          if (!style.empty() && parseWhole(style, format) && format >= 0 && format < 0x10000000)
            cell.format = int(format);
          if (hasType && !named(type, "n")) {
            cell.type = named(type, "s")           ? 's'
                        : named(type, "str")       ? 't'
                        : named(type, "inlineStr") ? 'i'
                        : named(type, "b")         ? 'b'
                        : named(type, "e")         ? 'e'
                        : named(type, "d")         ? 'd'
                                                   : '?';
            if (cell.type == '?') cell.typeName = std::string(type);
          }
          // the usual cells, <v> or <is><t> alone, read in one step
          std::string_view text;
          if (cell.type == 'i' ? xml.takeNestedText({"is", "t"}, text) : xml.takeNestedText({"v"}, text)) {
            if (cell.type == 'i') {
              cell.hasInline = true;
              inlineText.assign(text);
            } else {
              takeValue(cell, text);
            }
            finish(cell, inlineText);
            inCell = false;
          }
        } else if (sheetDataDepth > 0 && depth == sheetDataDepth + 1) {
          if (!named(name, "row")) {
            xml.skipElement();
            continue;
          }
          inRow = true;
          bool found = false;
          const std::string_view number = xml.attribute("r", &found);
          qint64 r = 0;
          if (found) {
            if (!parseWhole(number, r) || r < 1 || r > maxSheetRows) xml.fail();
            row = int(r - 1);
          } else if (++row >= maxSheetRows) {
            xml.fail();
          }
          rowDigitsEnd = std::to_chars(rowDigits, rowDigits + sizeof rowDigits, row + 1).ptr;
          column = -1;
        } else if (depth == 2 && named(name, "sheetData")) {
          if (sheetDataDepth > 0) xml.fail();
          sheetDataDepth = depth;
        } else if (sheetDataDepth == 0 || depth <= sheetDataDepth) {
          xml.skipElement();  // columns, merged cells, page setup...
        }
      } else {  // end of an element
        if (inlineDepth > 0) {
          if (depth == inlineDepth) inlineDepth = 0;
        } else if (inCell && depth == sheetDataDepth + 2) {
          finish(cell, inlineText);
          inCell = false;
        } else if (inRow && depth == sheetDataDepth + 1) {
          inRow = false;
        }
      }
    }
  }

  // Sorts the cells when the file did not give them in order (the last of two for one cell
  // wins), and indexes where each row's cells begin.
  void index() {
    if (!m_sorted) {
      std::stable_sort(m_cells.begin(), m_cells.end(), before);
      std::vector<XlsxCell> unique;
      unique.reserve(m_cells.size());
      for (const XlsxCell &cell : m_cells) {
        if (!unique.empty() && unique.back().row == cell.row && unique.back().column == cell.column)
          unique.back() = cell;
        else
          unique.push_back(cell);
      }
      m_cells.swap(unique);
    }
    m_rows = m_cells.empty() ? 0 : int(m_cells.back().row) + 1;
    m_rowStart.assign(size_t(m_rows) + 1, 0);
    size_t i = 0;
    for (int r = 0; r <= m_rows; ++r) {
      while (i < m_cells.size() && int(m_cells[i].row) < r) ++i;
      m_rowStart[size_t(r)] = quint32(i);
    }
    for (const XlsxCell &cell : m_cells) m_columns = std::max(m_columns, int(cell.column) + 1);
  }

  bool m_date1904 = false;
  std::vector<NumberStyle> m_styles;
  TextPool m_texts;
  QStringList m_sharedStrings;
  std::vector<XlsxCell> m_cells;
  bool m_sorted = true;
  std::vector<quint32> m_rowStart;
  int m_rows = 0;
  int m_columns = 0;
};

}  // namespace

std::unique_ptr<SheetSource> openXlsxSource(const QString &path) { return std::make_unique<XlsxSource>(path); }

}  // namespace Spreadsheet
