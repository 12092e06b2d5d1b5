#pragma once
// velmora --planilha ARQUIVO: sheet 1 of a workbook as the imports read it, for support staff to
// see what the program sees in an operator's file. Needs no database and no display.

#include "common/spreadsheet/cellvalue.h"

#include <QStringList>
#include <QTextStream>

namespace Spreadsheet {

// Runs the command on the program's arguments (without the program's name): one line per row up to
// the last that holds anything, cells separated by tabs. A cell that cannot be read prints as
// "#ERRO" with its message on err. Gives the exit code: 0 when the sheet was printed, 1 (with the
// reader's message on err) when the file cannot be read, 2 for a wrong use.
int printSheetCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);

// A cell as the command prints it: texts as they are, but for a tab, a line break, a carriage return
// and a backslash, written \t, \n, \r and \\ so that one line is always one row; numbers with a
// point and no grouping, in the shortest form that reads back to the same value; dates as dd/MM/yyyy.
QString commandText(const CellValue &cell);

}  // namespace Spreadsheet
