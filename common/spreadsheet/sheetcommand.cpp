#include "common/spreadsheet/sheetcommand.h"

#include "common/spreadsheet/workbook.h"

#include <QLocale>

namespace Spreadsheet {

QString commandText(const CellValue &cell) {
  if (cell.kind == CellValue::Kind::Number && cell.style == NumberStyle::Plain)
    return cell.number == 0.0 ? QStringLiteral("0")  // -0 as well
                              : QString::number(cell.number, 'f', QLocale::FloatingPointShortest);
  return displayText(cell, u'.');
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
