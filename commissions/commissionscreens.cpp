#include "commissions/commissionscreens.h"

#include "app/screens.h"
#include "commissions/frmbaixarparcaut.h"

void registerCommissionScreens() {
  Screens::add(QStringLiteral("TFrmBaixarParcAut"), [](QWidget *p) { return new TFrmBaixarParcAut(p); });
}
