/*
 * Shows a fixed 12×3 read-only table with one row per month and columns for credits, debits and
 * end-of-month balance. clearFigures puts an empty right-aligned item in every cell, and showYear
 * fills those cells from a Balances::Year. The ColumnFit attached in the constructor is fetched
 * again by showYear to refit after the texts change.
 */
#include "finance/monthfigures.h"

#include <QHeaderView>

#include "app/record/columnfit.h"

namespace {

const QStringList kMonths{QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
                          QStringLiteral("Abril"),   QStringLiteral("Maio"),      QStringLiteral("Junho"),
                          QStringLiteral("Julho"),   QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
                          QStringLiteral("Outubro"), QStringLiteral("Novembro"),  QStringLiteral("Dezembro")};

}  // namespace

MonthFigures::MonthFigures(QWidget *parent, const QString &objectName) : QTableWidget(12, 3, parent) {
  setObjectName(objectName);
  setHorizontalHeaderLabels({QStringLiteral("Entrada R$"), QStringLiteral("Saída R$"), QStringLiteral("Saldo R$")});
  setVerticalHeaderLabels(kMonths);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Every row gets the font height plus 6 pixels. The minimum height allows 13 such rows, the
  // twelve months plus the header, and 8 pixels more.
  const int rowHeight = fontMetrics().height() + 6;
  for (int r = 0; r < 12; ++r) setRowHeight(r, rowHeight);
  clearFigures();
  // Each column as wide as a balance of many millions, whatever the year shown.
  const int amount = fontMetrics().horizontalAdvance(QStringLiteral("-999.999.999,99")) + 12;
  ColumnFit *fit = ColumnFit::attach(this);
  fit->setRules({{amount}, {amount}, {amount}});
  fit->refit();
  setMinimumWidth(verticalHeader()->sizeHint().width() + 3 * amount + 30);
  setMinimumHeight(13 * rowHeight + 8);
}

// Every cell receives a fresh empty item, so item(r, c) is never null for showYear.
void MonthFigures::clearFigures() {
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 3; ++c) {
      auto *item = new QTableWidgetItem;
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      setItem(r, c, item);
    }
}

// The table is cleared first, so a year without a row leaves every cell blank. Month m is 1-based,
// which gives table row and array index m − 1, while balanceAfter takes m itself.
void MonthFigures::showYear(const Balances::Year &year) {
  clearFigures();
  if (!year.exists) return;
  for (int m = 1; m <= 12; ++m) {
    item(m - 1, 0)->setText(year.credits[size_t(m - 1)].toString());
    item(m - 1, 1)->setText(year.debits[size_t(m - 1)].toString());
    item(m - 1, 2)->setText(year.balanceAfter(m).toString());
  }
  ColumnFit::of(this)->refit();
}
