#include "production/productionscreens.h"

#include "app/screens.h"
#include "production/frmmetas.h"

void registerProductionScreens() {
  Screens::add(QStringLiteral("TfrmMetas"), [](QWidget *p) { return new TfrmMetas(p); });
}
