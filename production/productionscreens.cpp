#include "production/productionscreens.h"

#include "app/screens.h"
#include "production/frmconssegurado.h"
#include "production/frmplanosaudeemp.h"

void registerProductionScreens() {
  Screens::add(QStringLiteral("TFrmPlanoSaudeEmp"), [](QWidget *p) { return new TFrmPlanoSaudeEmp(p); });
  Screens::add(QStringLiteral("TFrmConsSegurado"), [](QWidget *p) { return new TFrmConsSegurado(p); });
}
