#pragma once
// Company (PME) sales created in bulk from one operator's proposal spreadsheet.
//
// Rows 1 and 2 are headings; data runs from row 3 to the first row whose column A is empty:
//   A producer's trade name   B seller's nickname   C proposal number   E company name
//   F company CNPJ (digits)   G product name (empty: the chosen one)   J lives (whole number)
//   K monthly amount          L date dd/mm/yyyy     N company e-mail    O company telephone
// A proposal the operator does not have yet becomes a sale with the status "IMPLANTADA" (its company
// found by CNPJ, or created); for one it already has, only the producer of column A is put on it.
//
// Each row is read and converted whole before anything of it is written, and then written whole or
// not at all. The first row that cannot be read or written stops the import with a message naming its
// row, column and value; the rows before it stay written, so that the file, once corrected, can be
// imported again: what the first run wrote is found and nothing is created twice.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

#include "data/connection.h"

namespace Spreadsheet {
class Workbook;
}

namespace PmeImport {

// The name patterns of the files the import reads (those the spreadsheet reader takes).
QStringList filePatterns();

// The operators' trade names and the active products' names, sorted, for the screen's lists.
QStringList operatorNames(QString *error, QSqlDatabase db = programDatabase());
QStringList productNames(QString *error, QSqlDatabase db = programDatabase());
// The operator of that trade name, the product of that name: 0 when there is none (and on a failure,
// with *error set).
int operatorCode(const QString &fantasia, QString *error, QSqlDatabase db = programDatabase());
int productCode(const QString &nome, QString *error, QSqlDatabase db = programDatabase());

struct Outcome {
  int rows = 0;  // rows imported (a sale created, a producer put on, or found already so)
  int salesCreated = 0;
  int companiesCreated = 0;
  int producersReplaced = 0;  // recorded proposals whose producer changed
  bool complete = false;      // every row up to the end mark was imported
  int stoppedAt = 0;          // the spreadsheet row that stopped the import; 0 when none did
  QString error;              // why it stopped
};

// Called before each row is written: its spreadsheet row and proposal number.
using Progress = std::function<void(int row, const QString &proposal)>;

// Imports the rows of `book` for the operator of trade name `operatorName`, with `productName` for the
// rows whose column G is empty. Refuses to start with "Seguradora não Cadastrada!", "Produto não
// Cadastrado!" or when no status is named "IMPLANTADA". The counts in *outcome are of what stays
// written. True when every row was imported.
bool run(const Spreadsheet::Workbook &book, const QString &operatorName, const QString &productName, Outcome *outcome,
         const Progress &progress = {}, QSqlDatabase db = programDatabase());

// The end line of a run: "Propostas importadas: 3; vendas criadas: 2; empresas criadas: 1; produtores
// substituídos: 1".
QString summary(const Outcome &outcome);

}  // namespace PmeImport
