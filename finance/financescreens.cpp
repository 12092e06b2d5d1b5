#include "finance/financescreens.h"

#include "app/screens.h"
#include "finance/frmreceber.h"

void registerFinanceScreens() {
  Screens::add(QStringLiteral("TFrmReceber"), [](QWidget *parent) { return new TFrmReceber(parent); });
}
