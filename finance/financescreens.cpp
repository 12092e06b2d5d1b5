#include "finance/financescreens.h"

#include "app/screens.h"
#include "finance/frmrecibo.h"

void registerFinanceScreens() {
  Screens::add(QStringLiteral("TFrmRecibo"), [](QWidget *p) { return new TFrmRecibo(p); });
}
