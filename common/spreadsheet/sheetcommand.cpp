#include "common/spreadsheet/sheetcommand.h"

#include "common/spreadsheet/workbook.h"

#include <QLocale>

namespace Spreadsheet {

namespace {

// A text may hold the tab and the line break that separate cells and rows: written as escapes, one
// line stays one row and one tab one cell boundary, and the backslash is doubled so nothing is ambiguous.
QString escaped(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'\\':
        out += QLatin1String("\\\\");
        break;
      case u'\t':
        out += QLatin1String("\\t");
        break;
      case u'\n':
        out += QLatin1String("\\n");
        break;
      case u'\r':
        out += QLatin1String("\\r");
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

QString commandText(const CellValue &cell) {
  if (cell.kind == CellValue::Kind::Number && cell.style == NumberStyle::Plain)
    return cell.number == 0.0 ? QStringLiteral("0")  // -0 as well
                              : QString::number(cell.number, 'f', QLocale::FloatingPointShortest);
  return escaped(displayText(cell, u'.'));
}

int printSheetCommand(const QStringList &arguments, QTextStream &out, QTextStream &err) {
  if (arguments.size() != 2 || arguments.at(0) != u"--planilha" || arguments.at(1).startsWith(u"--")) {
    err << "Uso: velmora --planilha ARQUIVO" << Qt::endl;
    return 2;
  }
  try {
    const Workbook book(arguments.at(1));
    for (int row = 1; row <= book.rowCount(); ++row) {
      const int columns = book.columnCount(row);
      for (int column = 1; column <= columns; ++column) {
        if (column > 1) out << '\t';
        try {
          out << commandText(book.value(row, column));
        } catch (const Error &error) {
          out << "#ERRO";
          err << error.message() << Qt::endl;
        }
      }
      out << '\n';
    }
    out.flush();
  } catch (const Error &error) {
    out.flush();
    err << error.message() << Qt::endl;
    return 1;
  }
  return 0;
}

}  // namespace Spreadsheet
