#pragma once

#include <functional>

class QLabel;
class QPushButton;
class RecordScreen;

// The bar below the tabs of the sale screens: the number of the sale shown (six digits), "Conectar",
// "Antecipar Comissão" (`btcalcular`) and the screen's record buttons.
struct SaleBar {
  QLabel *lbcodigo = nullptr;
  QPushButton *btconectar = nullptr;
  QPushButton *btcalcular = nullptr;

  // Adds the bar at the bottom of `screen`, taking its button bar in; the two buttons run `conectar`
  // and `calcular` (unless the click only ended a refused field exit).
  static SaleBar add(RecordScreen *screen, std::function<void()> conectar, std::function<void()> calcular);
  // Shows the sale's number, "000000" for none.
  void showNumber(int sale) const;
};
