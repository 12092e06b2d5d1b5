/*
 * Registers nine commission screens by class name, each factory creating a new dialog on the given
 * parent. These are the names the menu and report declarations ask Screens for, such as
 * TFrmComissaoAutoRE in the Auto/RE report.
 */
#include "commissions/commissionscreens.h"

#include "app/screens.h"
#include "commissions/frmalterarcomissoes.h"
#include "commissions/frmbaixarparcaut.h"
#include "commissions/frmbaixarparcmanual.h"
#include "commissions/frmcomissaoautore.h"
#include "commissions/frmcompersonal.h"
#include "commissions/frmcomseguradoracorretora.h"
#include "commissions/frmconciliacao.h"
#include "commissions/frmcontavendedor.h"
#include "commissions/frmpgtovendedores.h"

void registerCommissionScreens() {
  // Each add() also emits Registry::added, which enables any menu entry waiting on that name;
  // registering a name twice replaces its factory.
  Screens::add(QStringLiteral("TFrmAlterarComissoes"), [](QWidget *p) { return new TFrmAlterarComissoes(p); });
  Screens::add(QStringLiteral("TFrmBaixarParcAut"), [](QWidget *p) { return new TFrmBaixarParcAut(p); });
  Screens::add(QStringLiteral("TFrmBaixarParcManual"), [](QWidget *p) { return new TFrmBaixarParcManual(p); });
  Screens::add(QStringLiteral("TFrmComPersonal"), [](QWidget *p) { return new TFrmComPersonal(p); });
  // This name must stay identical to the screen field of the Auto/RE report declaration.
  Screens::add(QStringLiteral("TFrmComissaoAutoRE"), [](QWidget *p) { return new TFrmComissaoAutoRE(p); });
  Screens::add(QStringLiteral("TFrmComSeguradoraCorretora"),
               [](QWidget *p) { return new TFrmComSeguradoraCorretora(p); });
  Screens::add(QStringLiteral("TFrmConciliacao"), [](QWidget *p) { return new TFrmConciliacao(p); });
  Screens::add(QStringLiteral("TFrmContaVendedor"), [](QWidget *p) { return new TFrmContaVendedor(p); });
  Screens::add(QStringLiteral("TFrmPgtoVendedores"), [](QWidget *p) { return new TFrmPgtoVendedores(p); });
}
