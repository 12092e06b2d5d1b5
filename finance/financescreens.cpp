#include "finance/financescreens.h"

#include "app/screens.h"
#include "finance/frmreceber.h"
#include "finance/frmrecibo.h"
#include "finance/frmrelfornecedor.h"
#include "finance/frmresumogerenciais.h"

void registerFinanceScreens() {
  Screens::add(QStringLiteral("TFrmReceber"), [](QWidget *parent) { return new TFrmReceber(parent); });
  Screens::add(QStringLiteral("TFrmRecibo"), [](QWidget *p) { return new TFrmRecibo(p); });
  Screens::add(QStringLiteral("TFrmRelFornecedor"), [](QWidget *p) { return new TFrmRelFornecedor(p); });
  Screens::add(QStringLiteral("TFrmResumoGerenciais"), [](QWidget *p) { return new TFrmResumoGerenciais(p); });
}
