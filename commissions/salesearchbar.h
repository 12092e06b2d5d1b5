#pragma once

#include <QString>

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
  static SaleSearchBar add(QWidget *screen, QVBoxLayout *layout, ScreenBehaviour *behaviour, const QString &caption,
                           const QString &name);
};
