/*
 * Writes pending cell values into a template sheet's XML and adds date formats to its style sheet,
 * streaming each part token by token from a reader to a writer. Namespace processing is off, so
 * prefixes and namespace declarations come through as they were. SheetPatcher collects column
 * styles, widens <dimension> to cover the new cells, and inside <sheetData> merges pending rows
 * into the template's rows in row order, adding new rows between them. A date cell asks the
 * DateStyleFor callback for a style; XlsxStyles::dateStyleFor serves it by cloning cell formats.
 * patchedXml must be called after every such call so the clones get written. withoutCalcChain
 * drops calcChain entries from a relationships or content types part.
 */
#include "common/spreadsheet/xlsxpatch.h"

#include "common/spreadsheet/cellvalue.h"
#include "common/spreadsheet/error.h"
#include "common/spreadsheet/sheetsource.h"

#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace Spreadsheet {

namespace {

using Attributes = QList<std::pair<QString, QString>>;

// Keeps the qualified names ("r:id") and their order, so writeStart reproduces the element as it
// was.
Attributes attributesOf(const QXmlStreamReader &xml) {
  Attributes result;
  for (const QXmlStreamAttribute &attribute : xml.attributes())
    result.append({attribute.qualifiedName().toString(), attribute.value().toString()});
  return result;
}

// Returns an empty string when the attribute is absent; toInt on it then gives 0.
QString attributeOf(const Attributes &attributes, QStringView name) {
  for (const auto &[key, value] : attributes)
    if (key == name) return value;
  return {};
}

// Replaces the first attribute with that name, or appends a new one at the end.
void setAttribute(Attributes &attributes, const QString &name, const QString &value) {
  for (auto &attribute : attributes)
    if (attribute.first == name) {
      attribute.second = value;
      return;
    }
  attributes.append({name, value});
}

void writeStart(QXmlStreamWriter &out, const QString &name, const Attributes &attributes) {
  out.writeStartElement(name);
  for (const auto &[key, value] : attributes) out.writeAttribute(key, value);
}

// Copies the reader's current token as it is: names keep their prefixes, namespace declarations
// stay attributes (the reader runs without namespace processing).
void copyToken(const QXmlStreamReader &in, QXmlStreamWriter &out) {
  switch (in.tokenType()) {
    case QXmlStreamReader::StartDocument:
      // The declaration's encoding is not copied; the writer writes its own. A missing version is
      // written as "1.0".
      if (in.isStandaloneDocument())
        out.writeStartDocument(in.documentVersion().toString(), true);
      else
        out.writeStartDocument(in.documentVersion().isEmpty() ? QStringLiteral("1.0")
                                                              : in.documentVersion().toString());
      break;
    case QXmlStreamReader::EndDocument:
      out.writeEndDocument();
      break;
    case QXmlStreamReader::StartElement:
      writeStart(out, in.qualifiedName().toString(), attributesOf(in));
      break;
    case QXmlStreamReader::EndElement:
      out.writeEndElement();
      break;
    case QXmlStreamReader::Characters:
      if (in.isCDATA())
        out.writeCDATA(in.text().toString());
      else
        out.writeCharacters(in.text().toString());
      break;
    case QXmlStreamReader::Comment:
      out.writeComment(in.text().toString());
      break;
    case QXmlStreamReader::ProcessingInstruction:
      out.writeProcessingInstruction(in.processingInstructionTarget().toString(),
                                     in.processingInstructionData().toString());
      break;
    case QXmlStreamReader::EntityReference:
      out.writeEntityReference(in.name().toString());
      break;
    case QXmlStreamReader::DTD:
      out.writeDTD(in.text().toString());
      break;
    default:
      break;
  }
}

// Copies the current element and everything in it.
void copyElement(QXmlStreamReader &in, QXmlStreamWriter &out) {
  // Called on a start element, the depth reaches 1 at once and falls back to 0 at its matching end
  // tag. The loop stops there without reading further, so the caller's next readNext moves past
  // the element.
  int depth = 0;
  do {
    copyToken(in, out);
    if (in.isStartElement())
      ++depth;
    else if (in.isEndElement())
      --depth;
    if (depth == 0) break;
    in.readNext();
  } while (!in.atEnd());
}

// Characters that XML 1.0 cannot carry are left out (control characters pasted from elsewhere).
QString xmlSafe(const QString &text) {
  // Valid surrogate pairs are kept. Lone surrogates, U+FFFE and U+FFFF, and controls below 0x20
  // other than tab, LF and CR are dropped, so "a\x01b" becomes "ab".
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      result += c;
      result += text.at(++i);
    } else if (c == u'\t' || c == u'\n' || c == u'\r' ||
               (c.unicode() >= 0x20 && !c.isSurrogate() && c.unicode() < 0xFFFE)) {
      result += c;
    }
  }
  return result;
}

struct Range {
  // The defaults make a new Range empty, so the first include sets all four corners.
  int firstRow = 0, firstColumn = 0, lastRow = -1, lastColumn = -1;  // from 0; empty when last < first
  bool empty() const { return lastRow < firstRow; }
  void include(int row, int column) {
    if (empty()) {
      firstRow = lastRow = row;
      firstColumn = lastColumn = column;
      return;
    }
    firstRow = std::min(firstRow, row);
    lastRow = std::max(lastRow, row);
    firstColumn = std::min(firstColumn, column);
    lastColumn = std::max(lastColumn, column);
  }
};

class SheetPatcher {
 public:
  SheetPatcher(const PendingCells &cells, const DateStyleFor &dateStyleFor)
      : m_cells(cells), m_dateStyleFor(dateStyleFor) {}

  SheetPatch run(const QByteArray &xml) {
    SheetPatch result;
    QXmlStreamReader in(xml);
    // Prefixes must stay part of the names, because the copied tokens and the new elements are
    // written with the qualified names they had.
    in.setNamespaceProcessing(false);
    QXmlStreamWriter out(&result.xml);
    // m_next walks the pending rows in ascending row order, which is the order the merge below
    // relies on.
    m_next = m_cells.begin();

    while (!in.atEnd()) {
      in.readNext();
      if (in.isStartElement()) {
        const QStringView name = in.name();
        // Column styles must be known before <sheetData> is reached, where new cells use them; the
        // sheet schema puts <cols> first.
        if (name == u"col") {
          const Attributes attributes = attributesOf(in);
          const QString style = attributeOf(attributes, u"style");
          if (!style.isEmpty())
            m_columnStyles.push_back(
                {attributeOf(attributes, u"min").toInt(), attributeOf(attributes, u"max").toInt(), style.toInt()});
        } else if (name == u"dimension") {
          // Only the start tag is rewritten; the continue skips the copy, and its end tag is
          // copied as usual later.
          writeStart(out, in.qualifiedName().toString(), dimension(attributesOf(in)));
          continue;
        } else if (name == u"sheetData") {
          // The prefix of the sheet's elements, e.g. "x:" from "x:sheetData", or "" when
          // unprefixed, so that new <row>, <c> and <v> elements match it.
          m_prefix = in.qualifiedName().left(in.qualifiedName().size() - name.size()).toString();
          copyToken(in, out);
          // sheetData consumes everything through </sheetData>, so the outer loop resumes after
          // it.
          sheetData(in, out);
          continue;
        }
      }
      copyToken(in, out);
    }
    if (in.hasError()) throw Error(damagedFileReason());
    result.replacedFormula = m_replacedFormula;
    return result;
  }

 private:
  struct ColumnStyle {
    int min, max, style;
  };

  QString tag(const char *name) const { return m_prefix + QLatin1String(name); }

  // References parse to 0-based rows and columns, while pending cells are 1-based. For example,
  // ref "B2:D5" gives rows 1 to 4 and columns 1 to 3; a pending cell at row 7, column 1 includes
  // (6, 0), so the result is "A2:D7". A single-cell range is written without a colon.
  Attributes dimension(Attributes attributes) const {
    Range range;
    const QString ref = attributeOf(attributes, u"ref");
    for (const QString &corner : ref.split(u':')) {
      int row = 0, column = 0;
      if (parseCellReference(corner, row, column)) range.include(row, column);
    }
    for (const auto &[row, cells] : m_cells)
      for (const auto &[column, cell] : cells) range.include(row - 1, column - 1);
    // With no readable ref and no pending cells, the attribute is left as it was.
    if (!range.empty()) {
      QString text = cellName(range.firstRow + 1, range.firstColumn + 1);
      if (range.lastRow != range.firstRow || range.lastColumn != range.firstColumn)
        text += u':' + cellName(range.lastRow + 1, range.lastColumn + 1);
      setAttribute(attributes, QStringLiteral("ref"), text);
    }
    return attributes;
  }

  // The style a new cell takes: its row's when the row is formatted, else its column's.
  int styleForNewCell(int column, int rowStyle) const {
    // Column ranges use 1-based min and max, as <col> writes them, and the first range holding the
    // column wins. A result of -1 means the cell gets no s attribute.
    if (rowStyle >= 0) return rowStyle;
    for (const ColumnStyle &range : m_columnStyles)
      if (column >= range.min && column <= range.max) return range.style;
    return -1;
  }

  void writeCell(QXmlStreamWriter &out, int row, int column, const PendingCell &cell, int style) {
    const QString reference = cellName(row, column);
    PendingCell::Kind kind = cell.kind;
    QString text = cell.text;
    if (kind == PendingCell::Kind::Date) {
      // A cell with no style asks for a date variant of format 0. Without a callback, or when it
      // returns -1, the date is written as dd/MM/yyyy text.
      const int dateStyle = m_dateStyleFor ? m_dateStyleFor(std::max(style, 0)) : -1;
      if (dateStyle < 0) {
        kind = PendingCell::Kind::Text;  // no styles to show a date with: its text then
        text = dateOfSerial(cell.number).toString(QStringLiteral("dd/MM/yyyy"));
      } else {
        style = dateStyle;
      }
    }
    out.writeStartElement(tag("c"));
    out.writeAttribute(QStringLiteral("r"), reference);
    // The number written is an index into the style sheet's cellXfs.
    if (style >= 0) out.writeAttribute(QStringLiteral("s"), QString::number(style));
    if (kind == PendingCell::Kind::Text) {
      out.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
      out.writeStartElement(tag("is"));
      out.writeStartElement(tag("t"));
      out.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
      out.writeCharacters(xmlSafe(text));
      out.writeEndElement();
      // A NaN or infinite number yields a cell with no <v>.
      out.writeEndElement();
    } else if (std::isfinite(cell.number)) {
      // the shortest text that reads back to the same double: 2.68, not 2.6800000000000002
      out.writeTextElement(tag("v"), QString::number(cell.number, 'g', QLocale::FloatingPointShortest));
    }
    out.writeEndElement();
  }

  void writeNewRow(QXmlStreamWriter &out, int row, const std::map<int, PendingCell> &cells) {
    out.writeStartElement(tag("row"));
    out.writeAttribute(QStringLiteral("r"), QString::number(row));
    // New rows carry no row style, so their cells take column styles only.
    for (const auto &[column, cell] : cells) writeCell(out, row, column, cell, styleForNewCell(column, -1));
    out.writeEndElement();
  }

  void flushRowsBefore(QXmlStreamWriter &out, int row) {
    // Writes, as whole new rows, every pending row numbered below row, and advances m_next past
    // them.
    for (; m_next != m_cells.end() && m_next->first < row; ++m_next) writeNewRow(out, m_next->first, m_next->second);
  }

  // Inside <sheetData>, up to and including its end.
  void sheetData(QXmlStreamReader &in, QXmlStreamWriter &out) {
    // The number of the last row seen, so that a <row> without r counts as the next one.
    int row = 0;
    while (!in.atEnd()) {
      in.readNext();
      // Rows are consumed whole by copyElement or mergeRow, so the only end tag seen at this level
      // is </sheetData>.
      if (in.isEndElement()) {  // </sheetData>
        // Pending rows below the template's last row are written here, after the template's own
        // rows.
        flushRowsBefore(out, std::numeric_limits<int>::max());
        copyToken(in, out);
        return;
      }
      if (!in.isStartElement() || in.name() != u"row") {
        copyToken(in, out);
        continue;
      }
      Attributes attributes = attributesOf(in);
      bool ok = false;
      const int r = attributeOf(attributes, u"r").toInt(&ok);
      // A missing, invalid or non-positive r counts as the row after the previous one.
      row = ok && r > 0 ? r : row + 1;
      flushRowsBefore(out, row);
      // A template row with no pending values is copied unchanged.
      if (m_next == m_cells.end() || m_next->first != row) {
        copyElement(in, out);
        continue;
      }
      // a row of the template that receives values: its cells merge with ours
      const std::map<int, PendingCell> &cells = m_next->second;
      ++m_next;
      const QString customFormat = attributeOf(attributes, u"customFormat");
      const int rowStyle =
          (customFormat == u"1" || customFormat == u"true") ? attributeOf(attributes, u"s").toInt() : -1;
      // Dropped because the new cells may lie outside the column range it states.
      attributes.removeIf([](const auto &a) { return a.first == u"spans"; });  // a hint only
      writeStart(out, in.qualifiedName().toString(), attributes);
      mergeRow(in, out, row, cells, rowStyle);
    }
  }

  // Inside a <row>, up to and including its end.
  void mergeRow(QXmlStreamReader &in, QXmlStreamWriter &out, int row, const std::map<int, PendingCell> &cells,
                int rowStyle) {
    auto next = cells.begin();
    int column = 0;
    while (!in.atEnd()) {
      in.readNext();
      if (in.isEndElement()) {  // </row>
        for (; next != cells.end(); ++next)
          writeCell(out, row, next->first, next->second, styleForNewCell(next->first, rowStyle));
        copyToken(in, out);
        return;
      }
      if (!in.isStartElement() || in.name() != u"c") {
        copyToken(in, out);
        continue;
      }
      const Attributes attributes = attributesOf(in);
      int r = 0, c = 0;
      // Column numbers here are 1-based: a parsed "C4" gives c = 2, so column is 3. A <c> without
      // a reference takes the column after the previous one.
      column = parseCellReference(attributeOf(attributes, u"r"), r, c) ? c + 1 : column + 1;
      // Pending cells left of this column are written first, so the row's cells stay in column
      // order.
      for (; next != cells.end() && next->first < column; ++next)
        writeCell(out, row, next->first, next->second, styleForNewCell(next->first, rowStyle));
      if (next == cells.end() || next->first != column) {
        copyElement(in, out);
        continue;
      }
      // the template's own cell is replaced, keeping its style
      const QString style = attributeOf(attributes, u"s");
      // skipCell consumes the old cell's content through </c>; only its s survives into the new
      // cell.
      skipCell(in);
      // For example, s="5" carries over as style 5, unless a date cell swaps it for a date
      // variant.
      writeCell(out, row, column, next->second, style.isEmpty() ? -1 : style.toInt());
      ++next;
    }
  }

  void skipCell(QXmlStreamReader &in) {
    // Depth starts at 1 for the <c> already read, and the loop ends on its own end tag.
    int depth = 1;
    while (depth > 0 && !in.atEnd()) {
      in.readNext();
      if (in.isStartElement()) {
        ++depth;
        // A formula in a replaced cell is lost, so it is reported through
        // SheetPatch::replacedFormula.
        if (in.name() == u"f") m_replacedFormula = true;
      } else if (in.isEndElement()) {
        --depth;
      }
    }
  }

  // These are references: the pending cells and the callback must outlive the patcher, which
  // patchSheetXml keeps to the one call.
  const PendingCells &m_cells;
  const DateStyleFor &m_dateStyleFor;
  PendingCells::const_iterator m_next;
  std::vector<ColumnStyle> m_columnStyles;
  QString m_prefix;
  bool m_replacedFormula = false;
};

}  // namespace

SheetPatch patchSheetXml(const QByteArray &sheetXml, const PendingCells &cells, const DateStyleFor &dateStyleFor) {
  return SheetPatcher(cells, dateStyleFor).run(sheetXml);
}

XlsxStyles::XlsxStyles(const QByteArray &stylesXml) : m_xml(stylesXml) {
  QXmlStreamReader in(stylesXml);
  in.setNamespaceProcessing(false);
  bool inCellXfs = false;
  // Custom format ids start at 164, so a new id is one past the largest id seen: 170 gives 171,
  // and none gives 164.
  int maxFormatId = 163;  // custom formats start at 164
  while (!in.atEnd()) {
    in.readNext();
    if (in.isStartElement()) {
      const QStringView name = in.name();
      if (name == u"numFmt") {
        const Attributes attributes = attributesOf(in);
        const int id = attributeOf(attributes, u"numFmtId").toInt();
        const QString code = attributeOf(attributes, u"formatCode");
        m_formatCodes[id] = code;
        maxFormatId = std::max(maxFormatId, id);
        // The first dd/mm/yyyy format in any letter case is reused, and no new one is written.
        if (code.compare(u"dd/mm/yyyy", Qt::CaseInsensitive) == 0 && m_dateFormatId < 0) {
          m_dateFormatId = id;
          m_dateFormatExists = true;
        }
      } else if (name == u"cellXfs") {
        inCellXfs = true;
      } else if (inCellXfs && name == u"xf") {
        // Only <xf> elements inside <cellXfs> are kept, so the list index equals a cell's s value.
        m_cellXfs.append({attributesOf(in), {}});
      } else if (inCellXfs && !m_cellXfs.isEmpty() && (name == u"alignment" || name == u"protection")) {
        m_cellXfs.last().children.append({in.qualifiedName().toString(), attributesOf(in)});
      }
    } else if (in.isEndElement() && in.name() == u"cellXfs") {
      inCellXfs = false;
    }
  }
  if (in.hasError()) throw Error(damagedFileReason());
  if (m_dateFormatId < 0) m_dateFormatId = maxFormatId + 1;
}

// Returns a cellXfs index that shows dates. A base that already shows dates is returned as it is.
// Otherwise a copy of the base with the date format is added once per base and remembered. With 10
// original formats, the first copy gets index 10 and the next distinct base gets 11.
int XlsxStyles::dateStyleFor(int baseStyle) {
  if (baseStyle < 0 || baseStyle >= m_cellXfs.size()) baseStyle = 0;
  // With no cell formats there is nothing to copy, so the caller writes the date as text.
  if (m_cellXfs.isEmpty()) return -1;
  const Attributes &base = m_cellXfs.at(baseStyle).attributes;
  const int formatId = attributeOf(base, u"numFmtId").toInt();
  const auto code = m_formatCodes.find(formatId);
  const NumberStyle style = numberStyleOf(formatId, code == m_formatCodes.end() ? QString() : code->second);
  if (style == NumberStyle::Date || style == NumberStyle::DateTime) return baseStyle;
  const auto known = m_dateStyleOf.find(baseStyle);
  if (known != m_dateStyleOf.end()) return known->second;
  Xf xf = m_cellXfs.at(baseStyle);
  setAttribute(xf.attributes, QStringLiteral("numFmtId"), QString::number(m_dateFormatId));
  setAttribute(xf.attributes, QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
  m_added.append(xf);
  const int index = int(m_cellXfs.size() + m_added.size() - 1);
  m_dateStyleOf[baseStyle] = index;
  return index;
}

QByteArray XlsxStyles::patchedXml() const {
  // With no added formats, the original bytes are returned untouched.
  if (m_added.isEmpty()) return m_xml;
  QByteArray result;
  QXmlStreamReader in(m_xml);
  in.setNamespaceProcessing(false);
  QXmlStreamWriter out(&result);
  QString prefix;
  // When the file already has the dd/mm/yyyy format, no <numFmt> needs writing.
  bool formatWritten = m_dateFormatExists;
  auto writeDateFormat = [&] {
    out.writeStartElement(prefix + QStringLiteral("numFmt"));
    out.writeAttribute(QStringLiteral("numFmtId"), QString::number(m_dateFormatId));
    out.writeAttribute(QStringLiteral("formatCode"), QStringLiteral("dd/mm/yyyy"));
    out.writeEndElement();
    formatWritten = true;
  };
  int depth = 0;
  while (!in.atEnd()) {
    in.readNext();
    if (in.isStartElement()) {
      ++depth;
      const QStringView name = in.name();
      Attributes attributes = attributesOf(in);
      // The root element's prefix is the one used for every element added here.
      if (depth == 1) prefix = in.qualifiedName().left(in.qualifiedName().size() - name.size()).toString();
      if (name == u"numFmts" && !formatWritten) {
        const int count = attributeOf(attributes, u"count").toInt();
        // The new format goes first inside the existing list, and the list's count is raised to
        // match.
        setAttribute(attributes, QStringLiteral("count"), QString::number(count + 1));
        writeStart(out, in.qualifiedName().toString(), attributes);
        writeDateFormat();
        continue;
      }
      // Reaching the root's first child while the format is still unwritten means the file has no
      // <numFmts>, which must come first, so a list of one is written before that child.
      if (depth == 2 && !formatWritten) {
        // no list of formats yet: it comes first in the style sheet
        out.writeStartElement(prefix + QStringLiteral("numFmts"));
        out.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        writeDateFormat();
        out.writeEndElement();
      }
      if (name == u"cellXfs") {
        // The count includes the added formats, which are written at the end of this list.
        setAttribute(attributes, QStringLiteral("count"), QString::number(m_cellXfs.size() + m_added.size()));
        writeStart(out, in.qualifiedName().toString(), attributes);
        continue;
      }
      // Start tags are written from the attribute copy rather than by copyToken, keeping one path
      // for both edited and unedited elements.
      writeStart(out, in.qualifiedName().toString(), attributes);
      continue;
    }
    if (in.isEndElement()) {
      --depth;
      // Added formats go just before </cellXfs>, so their positions follow the originals and match
      // the indices that dateStyleFor returned.
      if (in.name() == u"cellXfs")
        for (const Xf &xf : m_added) {
          writeStart(out, prefix + QStringLiteral("xf"), xf.attributes);
          for (const Element &child : xf.children) {
            writeStart(out, child.name, child.attributes);
            out.writeEndElement();
          }
          out.writeEndElement();
        }
    }
    // End tags, including </cellXfs> after the added formats, and all other tokens are copied as
    // read.
    copyToken(in, out);
  }
  return result;
}

QByteArray withoutCalcChain(const QByteArray &xml) {
  QByteArray result;
  QXmlStreamReader in(xml);
  in.setNamespaceProcessing(false);
  QXmlStreamWriter out(&result);
  while (!in.atEnd()) {
    in.readNext();
    if (in.isStartElement()) {
      const QXmlStreamAttributes attributes = in.attributes();
      // Matches a relationship by its Type and a content types override by its PartName.
      if (attributes.value(QLatin1String("Type")).endsWith(u"/calcChain") ||
          attributes.value(QLatin1String("PartName")).endsWith(u"/calcChain.xml")) {
        // The reader is left on the skipped element's end tag; the continue keeps that tag from
        // being copied.
        in.skipCurrentElement();
        continue;
      }
    }
    copyToken(in, out);
  }
  // On a parse error the input is returned unchanged rather than a partial copy.
  return in.hasError() ? xml : result;
}

}  // namespace Spreadsheet
