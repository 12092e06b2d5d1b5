#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "data/connection.h"

// The company proposals the PME screen lists: the sale with its seller's nickname, operator's trade
// name, product name and company name. Only sales whose seller, operator, product and company all exist
// are listed. The list has no row limit: it is read in the order of its keys, a page at a time.
namespace PmeList {

enum class Option { Proposta, Contrato, Nome, Fantasia, Cnpj, Geral };

struct Statement {
  QString sql;  // ends in its where conditions
  QVariantList values;
};

// The proposals a search finds: "Proposta", "Contrato" and "CNPJ" equal to the text, "Nome" and
// "Fantasia" of the company containing it, "Geral" every company proposal (the text is not used).
Statement search(Option option, const QString &text);

// The list's order, proposal number first: the expressions and their columns in the rows.
const QStringList &orderKeys();
const QStringList &orderColumns();

// Every sale a search lists, in the list's order: what a command over the whole list walks.
bool codes(const Statement &statement, QList<int> *codes, QString *error, QSqlDatabase db = programDatabase());

}  // namespace PmeList
