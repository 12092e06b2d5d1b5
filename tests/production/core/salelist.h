#pragma once
// The list of health-plan sales searched over a table of cases: the option, the text typed and the
// proposals it finds, in the list's order.

#include <QtTest>

#include "production/core/pmelist.h"
#include "tests/support/testdatabase.h"

inline void addListSearchColumns() {
  QTest::addColumn<int>("option");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("proposals");
}

// The proposals of the sales `statement` lists, in its order, a space between them; false with *error
// when the list cannot be read.
inline bool listedProposals(const PmeList::Statement &statement, QString *found, QString *error) {
  QList<int> codes;
  if (!PmeList::codes(statement, &codes, error)) return false;
  QStringList proposals;
  for (int codigo : codes)
    proposals << scalar(QStringLiteral("select proposta from seguros where codigo = ?"), {codigo}).toString();
  *found = proposals.join(u' ');
  return true;
}
