#include "commissions/commissionscreens.h"

#include "app/screens.h"
#include "commissions/frmcontavendedor.h"

void registerCommissionScreens() {
  Screens::add(QStringLiteral("TFrmContaVendedor"), [](QWidget *p) { return new TFrmContaVendedor(p); });
}
