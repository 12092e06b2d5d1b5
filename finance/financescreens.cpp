#include "finance/financescreens.h"

#include "app/screens.h"

void registerFinanceScreens() {}
