/*
 * Registers three production report screens, each under its own class name, with a factory that
 * builds the screen as a child of the widget it is given.
 */
#include "reports/productionreportscreens.h"

#include "app/screens.h"
#include "reports/frmplanosauderel.h"

void registerProductionReportScreens() {
  Screens::add(QStringLiteral("TFrmPlanoSaudeEmpRel"), [](QWidget *p) { return new TFrmPlanoSaudeEmpRel(p); });
  Screens::add(QStringLiteral("TFrmPlanoSaudeIndRel"), [](QWidget *p) { return new TFrmPlanoSaudeIndRel(p); });
  Screens::add(QStringLiteral("TFrmSegurosAutoRel"), [](QWidget *p) { return new TFrmSegurosAutoRel(p); });
}
