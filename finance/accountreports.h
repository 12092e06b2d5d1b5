#pragma once

#include <QString>

#include "common/report/registry.h"
#include "finance/core/accountstatement.h"

// The account statement and the chart statement: their layouts, their declarations for the report runner and
// the account statement's spreadsheet.
namespace AccountReports {

// Portrait Letter: the title and "Saldo Anterior" in the page header, a line per movement (data, conta,
// historico, doc, credito, debito, saldoconta) with its running balance, the totals of credits and debits.
Report::Definition statementLayout(const QString &title, Money opening);

// "extrato-conta": the movements of a period (--de, --ate) of one account (--conta, its code) or of every
// account, with "Saldo Anterior" and the running balance.
const Report::Declaration &statementReport();
// "extrato-plano-contas": every chart account's balance before the month (--mes 1..12), its credits and debits
// and the balance after it.
const Report::Declaration &chartReport();

// The statement into a copy of "base.xlsx": the title in (1,1), the headings in row 3 and a row per movement
// from row 4, each debit's history completed from the payable it paid; its audit row written. Throws
// Spreadsheet::Error when the template is missing or the copy cannot be saved; a database error gives false
// with the server's text. *message says where the copy was saved.
// The template is read from `templateFolder` (the program's folder when empty) and the copy saved into
// `exportFolder` (the user's export folder when empty).
bool exportStatement(const QString &title, const AccountStatement::Statement &statement, QString *message,
                     QString *error, const QString &templateFolder = {}, const QString &exportFolder = {});

}  // namespace AccountReports

// Registers the finance folder's reports with the report runner.
void registerAccountReports();
