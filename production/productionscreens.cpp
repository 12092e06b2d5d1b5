#include "production/productionscreens.h"

#include "app/screens.h"

void registerProductionScreens() {}
