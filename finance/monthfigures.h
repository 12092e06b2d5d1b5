#pragma once

#include <QTableWidget>

#include "finance/core/balances.h"

// The twelve months of a year ("Janeiro" .. "Dezembro") with "Entrada R$", "Saída R$" and "Saldo R$" (the
// balance at the end of the month), read-only, as the accounts and the chart screens show them.
class MonthFigures : public QTableWidget {
  Q_OBJECT
 public:
  MonthFigures(QWidget *parent, const QString &objectName);
  // The column fitter goes first: it must not follow the rows this table's own model drops as it goes.

  // The year's figures; a year without a row shows empty figures.
  void showYear(const Balances::Year &year);
  void clearFigures();
};
