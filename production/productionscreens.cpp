#include "production/productionscreens.h"

#include "app/screens.h"
#include "production/frmclientesauto.h"
#include "production/frmmetas.h"

void registerProductionScreens() {
  Screens::add(QStringLiteral("TFrmClientesAuto"), [](QWidget *p) { return new TFrmClientesAuto(p); });
  Screens::add(QStringLiteral("TfrmMetas"), [](QWidget *p) { return new TfrmMetas(p); });
}
