/*
 * Registers the sales production screens with Screens, each under its class name and with a
 * factory that builds a new screen as a child of the widget given. Nothing here opens a screen; it
 * only maps the names to their constructors.
 */
#include "production/productionscreens.h"

#include "app/screens.h"
#include "production/frmclientesauto.h"
#include "production/frmconssegurado.h"
#include "production/frmmetas.h"
#include "production/frmplanosaudeemp.h"
#include "production/frmplanosaudeempimp.h"
#include "production/frmplanosaudeind.h"
#include "production/frmproducao.h"

void registerProductionScreens() {
  Screens::add(QStringLiteral("TFrmClientesAuto"), [](QWidget *p) { return new TFrmClientesAuto(p); });
  Screens::add(QStringLiteral("TfrmMetas"), [](QWidget *p) { return new TfrmMetas(p); });
  Screens::add(QStringLiteral("TFrmPlanoSaudeEmp"), [](QWidget *p) { return new TFrmPlanoSaudeEmp(p); });
  Screens::add(QStringLiteral("TFrmPlanoSaudeEmpImp"), [](QWidget *p) { return new TFrmPlanoSaudeEmpImp(p); });
  Screens::add(QStringLiteral("TFrmPlanoSaudeInd"), [](QWidget *p) { return new TFrmPlanoSaudeInd(p); });
  Screens::add(QStringLiteral("TFrmProducao"), [](QWidget *p) { return new TFrmProducao(p); });
  Screens::add(QStringLiteral("TFrmConsSegurado"), [](QWidget *p) { return new TFrmConsSegurado(p); });
}
