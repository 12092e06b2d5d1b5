#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "data/connection.h"

// The proposals the health-plan screens list: the sale with its seller's nickname, operator's trade
// name, product name and insured's name (the PME screen lists line "01", the individual screen every line). Only sales
// whose seller, operator, product and company all exist are listed. The list has no row limit: it is read in the order
// of its keys, a page at a time.
namespace PmeList {

enum class Option { Proposta, Contrato, Nome, Fantasia, Cnpj, Status, Geral };

struct Statement {
  QString sql;  // ends in its where conditions
  QVariantList values;
};

// The proposals of line `tipo` (empty: of every line) a search finds: "Proposta", "Contrato" and "CNPJ"
// equal to the text, "Nome" and "Fantasia" of the insured containing it, "Status" with the status code
// typed (a text that is no number finds nothing), "Geral" every proposal (the text is not used).
Statement search(Option option, const QString &text, const QString &tipo = QStringLiteral("01"));

// The list's order, proposal number first: the expressions and their columns in the rows.
const QStringList &orderKeys();
const QStringList &orderColumns();

// Every sale a search lists, in the list's order: what a command over the whole list walks.
bool codes(const Statement &statement, QList<int> *codes, QString *error, QSqlDatabase db = programDatabase());

}  // namespace PmeList
