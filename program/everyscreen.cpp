/*
 * Calls the screen registration of each code folder one after another, core screens first and
 * production report screens last; main calls it once, before the windows start.
 */
#include "program/everyscreen.h"

#include "app/corescreens.h"
#include "commissions/commissionscreens.h"
#include "finance/financescreens.h"
#include "production/productionscreens.h"
#include "registries/registryscreens.h"
#include "reports/frmcurvaabc.h"
#include "reports/productionreportscreens.h"

void registerEveryScreen() {
  registerCoreScreens();
  registerRegistryScreens();
  registerProductionScreens();
  registerCommissionScreens();
  registerFinanceScreens();
  registerAbcCurveScreens();
  registerProductionReportScreens();
}
