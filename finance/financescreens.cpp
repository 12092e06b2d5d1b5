#include "finance/financescreens.h"

#include "app/screens.h"
#include "finance/frmreceber.h"
#include "finance/frmrecibo.h"

void registerFinanceScreens() {
  Screens::add(QStringLiteral("TFrmReceber"), [](QWidget *parent) { return new TFrmReceber(parent); });
  Screens::add(QStringLiteral("TFrmRecibo"), [](QWidget *p) { return new TFrmRecibo(p); });
}
