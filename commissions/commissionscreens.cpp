#include "commissions/commissionscreens.h"

#include "app/screens.h"

void registerCommissionScreens() {}
