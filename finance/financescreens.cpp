/*
 * Maps each finance screen's class name to a factory that builds that screen under a given parent,
 * so the screen opener can create any of them from its name alone.
 */
#include "finance/financescreens.h"

#include "app/screens.h"
#include "finance/frmcontascorrentes.h"
#include "finance/frmfinanceiro.h"
#include "finance/frmpagar.h"
#include "finance/frmplanocontas.h"
#include "finance/frmplanocontascons.h"
#include "finance/frmprocfinanceiro.h"
#include "finance/frmreceber.h"
#include "finance/frmrecibo.h"
#include "finance/frmrelfornecedor.h"
#include "finance/frmresumogerenciais.h"
#include "finance/frmrelccimp.h"
#include "finance/frmrelplano.h"

// The names given here are the keys other screens pass to Screens::create; the account and
// cash-flow screens, for instance, open their statement through "TFrmRelCCImp". A screen whose
// name is not added here cannot be created that way.
void registerFinanceScreens() {
  Screens::add(QStringLiteral("TFrmReceber"), [](QWidget *parent) { return new TFrmReceber(parent); });
  Screens::add(QStringLiteral("TFrmFinanceiro"), [](QWidget *p) { return new TFrmFinanceiro(p); });
  Screens::add(QStringLiteral("TFrmPagar"), [](QWidget *p) { return new TFrmPagar(p); });
  Screens::add(QStringLiteral("TFrmRecibo"), [](QWidget *p) { return new TFrmRecibo(p); });
  Screens::add(QStringLiteral("TFrmRelFornecedor"), [](QWidget *p) { return new TFrmRelFornecedor(p); });
  Screens::add(QStringLiteral("TFrmResumoGerenciais"), [](QWidget *p) { return new TFrmResumoGerenciais(p); });
  Screens::add(QStringLiteral("TFrmContasCorrentes"), [](QWidget *p) { return new TFrmContasCorrentes(p); });
  Screens::add(QStringLiteral("TFrmProcFinanceiro"), [](QWidget *p) { return new TFrmProcFinanceiro(p); });
  Screens::add(QStringLiteral("TFrmPlanoContas"), [](QWidget *p) { return new TFrmPlanoContas(p); });
  Screens::add(QStringLiteral("TFrmPlanoContasCons"), [](QWidget *p) { return new TFrmPlanoContasCons(p); });
  Screens::add(QStringLiteral("TFrmRelCCImp"), [](QWidget *p) { return new TFrmRelCCImp(p); });
  Screens::add(QStringLiteral("TFrmRelplano"), [](QWidget *p) { return new TFrmRelplano(p); });
}
