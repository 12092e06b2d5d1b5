#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// The listing of suppliers and producers: the selection by the screen's filters, the sheet of one
// supplier, the title, and the rows of the spreadsheet export. Each row carries `repasse_apelido`, the
// nickname of the company it passes its commission through (empty when `empresa` is not above zero).
namespace SupplierListing {

struct Filter {
  bool producers = false;  // "Produtores": the sellers (function with "VEND")
  int month = 0;           // "Mês": month of birth, 0 for any
  QString active = {};     // "Ativo": "S", "N", or empty for any
  QVariant company = {};   // "Repasse": fornecedores.codigo of the company, null for any
};

struct Statement {
  QString sql;
  QVariantList values;
};

// Every supplier the filter keeps, by name.
Statement listing(const Filter &filter);
// The spreadsheet's selection: only "Produtores" and "Ativo" apply, by name.
Statement spreadsheet(const Filter &filter);
// One supplier, for its sheet.
Statement sheet(int codigo);

// The code of the company supplier of that nickname; null when none has it.
bool companyOf(QSqlDatabase db, const QString &nickname, QVariant *codigo, QString *error);
// The nicknames of the company suppliers, for the "Repasse" list.
bool companies(QSqlDatabase db, QStringList *nicknames, QString *error);

// "Relatório de Produtores" or "Relatório de Fornecedores", with " - Repasse: " and the nickname.
QString title(bool producers, const QString &nickname);

// The spreadsheet's headings, row 1, and the column of each, in order.
const QStringList &spreadsheetHeadings();
const QStringList &spreadsheetColumns();

// "ativo" of the "Ativo" list: "NÃO" is "N", "SIM" is "S", anything else empty.
QString activeFlag(const QString &shown);

}  // namespace SupplierListing
