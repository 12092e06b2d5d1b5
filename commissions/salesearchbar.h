#pragma once

#include <QList>
#include <QString>

#include "app/record/recordgrid.h"

class QLineEdit;
class QRadioButton;
class QVBoxLayout;
class QWidget;
class ScreenBehaviour;

// The row above a sales grid that finds sales: the "Opção" box with "Proposta", "Nome" (chosen) and a third
// option of the screen's, and the "Pesquisar" field; clicking an option clears the text and focuses it.
struct SaleSearchBar {
  QRadioButton *proposta = nullptr;  // rbProposta
  QRadioButton *nome = nullptr;      // rbnome
  QRadioButton *third = nullptr;
  QLineEdit *pesquisa = nullptr;  // edpesquisa

  // Adds the row to `layout` of `screen`; the third option has `caption` and the object name `name`.
  // The sales grid's columns below the row: insured, proposal, seller, insurer, product, the commissionable
  // amount under `amountTitle`, the six percentages and the discount.
  static QList<GridColumn> saleColumns(const QString &amountTitle);

  static SaleSearchBar add(QWidget *screen, QVBoxLayout *layout, ScreenBehaviour *behaviour, const QString &caption,
                           const QString &name);
};
